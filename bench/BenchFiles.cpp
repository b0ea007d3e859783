// SPDX-License-Identifier: MIT
#include "BenchFiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "Fixtures.h"

namespace bench {
namespace {

using fixtures::Bytes;
using fixtures::FrameFields;

// Generates MP3 test files from synthetic frames. A frame source (CbrFrames or VbrFrames) hands
// out ready-made frames by reference, and ChunkedWriter gathers them in memory and writes them out
// in large chunks. WriteBenchFile makes one file of whole frames with a tag behind them and
// records how many frames went in, while WriteLibrary has an AlbumWriter cut an hour of frames
// into pieces at byte positions. A writer has to be checked with IsOpen before bytes go in and
// ended with Finish, which writes the last chunk and reports errors.
constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kGiB = 1024 * kMiB;

// One hour of MPEG 1 Layer III at 44100 Hz: 1152 samples a frame, the last one partly.
constexpr std::uint32_t kFramesPerHour = (3600 * 44100 + 1151) / 1152;

// At 128 kbit/s and 44100 Hz a frame holds 417 37/49 bytes on average; an encoder sets
// the padding bit whenever the running remainder (here in units of 1/44100 byte)
// reaches a whole byte, so the frames are 417 or 418 bytes long.
constexpr std::int64_t CbrRemainderPerFrame(std::int64_t kbps)
{
    // At 128 kbit/s this is 18432000 % 44100 = 42300, and at 320 kbit/s 46080000 % 44100 = 39600.
    return 144LL * kbps * 1000 % 44100;
}

// MPEG 1 Layer III bitrate indexes.
constexpr int kIndex128 = 9;
constexpr int kIndex320 = 14;

// The gap the frame search still crosses: it tries the start and 10000 positions after.
constexpr std::size_t kResyncGap = 10000;

constexpr std::size_t kChunkSize = 1024 * 1024;

struct FileCloser {
    // unique_ptr does not call its deleter on a null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Collects bytes and writes them a chunk at a time.
class ChunkedWriter {
public:
    explicit ChunkedWriter(const std::string& path)
        : m_file(std::fopen(path.c_str(), "wb"))
    {
        m_chunk.reserve(kChunkSize);
    }

    bool IsOpen() const { return m_file != nullptr; }
    // Counts the buffered bytes too, so it is exact between flushes; it tells what was appended,
    // even if writing it failed.
    std::int64_t Size() const { return m_written + static_cast<std::int64_t>(m_chunk.size()); }

    void Append(const Bytes& bytes)
    {
        m_chunk.insert(m_chunk.end(), bytes.begin(), bytes.end());
        // The check comes after the insert, so the chunk may outgrow kChunkSize by part of one
        // Append before it is emptied.
        if (m_chunk.size() >= kChunkSize)
            Flush();
    }

    void AppendZeros(std::size_t n) { Append(Bytes(n, 0)); }

    bool Finish()
    {
        Flush();
        const bool ok = m_ok;
        // release() keeps the destructor from closing the file a second time. fclose stands before
        // ok so that the file is closed even after a failed write, and its result counts because
        // stdio may only then write its last bytes.
        m_ok = std::fclose(m_file.release()) == 0 && ok;
        return m_ok;
    }

private:
    void Flush()
    {
        // A short write clears m_ok for good; the chunk is dropped all the same, so the failure
        // shows only in Finish.
        if (!m_chunk.empty()
            && std::fwrite(m_chunk.data(), 1, m_chunk.size(), m_file.get()) != m_chunk.size())
            m_ok = false;
        m_written += static_cast<std::int64_t>(m_chunk.size());
        m_chunk.clear();
    }

    std::unique_ptr<std::FILE, FileCloser> m_file;
    Bytes m_chunk;
    std::int64_t m_written = 0;
    bool m_ok = true;
};

// A constant-bitrate stream (128 kbit/s unless asked), joint stereo, padded like an
// encoder pads.
class CbrFrames {
public:
    explicit CbrFrames(int bitrateIndex = kIndex128, std::int64_t kbps = 128)
        : m_remainderPerFrame(CbrRemainderPerFrame(kbps))
    {
        FrameFields plain;
        plain.bitrateIndex = bitrateIndex;
        FrameFields padded = plain;
        padded.padding = true;
        m_plain = fixtures::MakeFrame(plain);
        m_padded = fixtures::MakeFrame(padded);
    }

    const Bytes& Next()
    {
        m_remainder += m_remainderPerFrame;
        // At 128 kbit/s the first frame leaves 42300 and is plain; the second reaches 84600, is
        // padded and leaves 40500. Over 49 frames this gives 47 padded ones and returns to zero.
        if (m_remainder >= 44100) {
            m_remainder -= 44100;
            return m_padded;
        }
        return m_plain;
    }

private:
    std::int64_t m_remainderPerFrame;
    Bytes m_plain, m_padded;
    std::int64_t m_remainder = 0;
};

// Every frame has the next of the fourteen real bitrates, 32 to 320 kbit/s.
class VbrFrames {
public:
    VbrFrames()
    {
        // Layer III bitrate indexes 0 and 15 name no fixed bitrate, so they are left out.
        for (int index = 1; index <= 14; ++index) {
            FrameFields f;
            f.bitrateIndex = index;
            m_frames.push_back(fixtures::MakeFrame(f));
        }
    }

    const Bytes& Next()
    {
        // The reference stays valid as long as this object lives, since m_frames does not change
        // after the constructor.
        const Bytes& frame = m_frames[m_next];
        m_next = (m_next + 1) % m_frames.size();
        return frame;
    }

private:
    std::vector<Bytes> m_frames;
    std::size_t m_next = 0;
};

Bytes BenchTag()
{
    fixtures::TagFields tag;
    tag.title = "Benchmark";
    tag.artist = "Quorvane";
    tag.album = "Generated frames";
    tag.year = "2026";
    tag.track = 1;
    tag.genre = 52;
    return fixtures::MakeId3v1Tag(tag);
}

std::uint32_t WriteVbrFrames(ChunkedWriter& out, std::uint32_t count)
{
    VbrFrames vbr;
    for (std::uint32_t i = 0; i < count; ++i)
        out.Append(vbr.Next());
    return count;
}

std::uint32_t WriteFramesWithGaps(ChunkedWriter& out, std::uint32_t count)
{
    CbrFrames cbr;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A gap goes before every frame but the first, so the tag follows the last frame directly.
        if (i > 0)
            out.AppendZeros(kResyncGap);
        out.Append(cbr.Next());
    }
    return count;
}

std::uint32_t WriteCbrUpTo(ChunkedWriter& out, std::int64_t size)
{
    CbrFrames cbr;
    std::uint32_t frames = 0;
    // Room is kept for the tag that WriteBenchFile appends afterwards. The first frame that does
    // not fit ends the loop unwritten, so the finished file is at most `size` bytes and falls
    // short by less than one frame.
    const std::int64_t room = size - static_cast<std::int64_t>(BenchTag().size());
    for (;;) {
        const Bytes& frame = cbr.Next();
        if (out.Size() + static_cast<std::int64_t>(frame.size()) > room)
            return frames;
        out.Append(frame);
        ++frames;
    }
}

std::uint32_t WriteCbrFrameCount(ChunkedWriter& out, std::uint32_t count)
{
    CbrFrames cbr;
    for (std::uint32_t i = 0; i < count; ++i)
        out.Append(cbr.Next());
    return count;
}

// About the size of the hour of constant bitrate, in units of a frame and its gap.
std::uint32_t ResyncFrameCount()
{
    // The product needs 64 bits: 137813 frames come to 57600208 bytes, and divided by 10417 bytes
    // for a frame and its gap that makes 5529 frames.
    const std::int64_t hourBytes = std::int64_t{kFramesPerHour} * 144 * 128000 / 44100;
    return static_cast<std::uint32_t>(hourBytes / static_cast<std::int64_t>(417 + kResyncGap));
}

// WriteBenchFile strips four characters from the name, so the name of a new kind must end in
// ".mp3" as well.
const char* FileName(FileKind kind)
{
    switch (kind) {
    case FileKind::Cbr60Minutes:
        return "cbr-60min.mp3";
    case FileKind::Vbr60Minutes:
        return "vbr-60min.mp3";
    case FileKind::Resync60Minutes:
        return "resync-60min.mp3";
    case FileKind::Cbr1MiB:
        return "cbr-1mib.mp3";
    case FileKind::Cbr1GiB:
        return "cbr-1gib.mp3";
    }
    return "";
}

std::uint32_t WriteFrames(FileKind kind, ChunkedWriter& out)
{
    switch (kind) {
    case FileKind::Cbr60Minutes:
        return WriteCbrFrameCount(out, kFramesPerHour);
    case FileKind::Vbr60Minutes:
        return WriteVbrFrames(out, kFramesPerHour);
    case FileKind::Resync60Minutes:
        return WriteFramesWithGaps(out, ResyncFrameCount());
    case FileKind::Cbr1MiB:
        return WriteCbrUpTo(out, kMiB);
    case FileKind::Cbr1GiB:
        return WriteCbrUpTo(out, kGiB);
    }
    return 0;
}

// One hour of frames of one kind, cut into files of `pieceBytes` in a folder of its own
// (the last file shorter, with the tag), as a music library holds albums of tracks.
class AlbumWriter {
public:
    AlbumWriter(std::string folder, std::int64_t pieceBytes)
        : m_folder(std::move(folder)),
          m_pieceBytes(static_cast<std::size_t>(pieceBytes))
    {
    }

    // False when a file could not be written; stops quietly when `files` is full.
    template <class Frames>
    bool Write(Frames& frames, std::size_t count, std::vector<BenchFile>& files)
    {
        // The limit is on the whole list, which earlier albums have already partly filled, not on
        // this album. At most one piece is cut per frame, which suits pieces larger than a frame.
        for (std::uint32_t i = 0; i < kFramesPerHour && files.size() < count; ++i) {
            const Bytes& frame = frames.Next();
            m_pending.insert(m_pending.end(), frame.begin(), frame.end());
            if (m_pending.size() >= m_pieceBytes && !WritePiece(m_pieceBytes, files))
                return false;
        }
        // The library is complete, so the frames still pending are dropped and this album gets no
        // tag.
        if (files.size() >= count)
            return true;
        fixtures::Append(m_pending, BenchTag());
        return WritePiece(m_pending.size(), files);
    }

private:
    // Takes `size` bytes off the front of m_pending and leaves the rest, so the next file begins
    // wherever this one was cut. The frame count of the entry stays 0, because a piece need not
    // hold whole frames.
    bool WritePiece(std::size_t size, std::vector<BenchFile>& files)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/%03zu.mp3", m_pieces++);
        BenchFile file;
        file.path = m_folder + name;
        file.name = file.path;
        file.size = static_cast<std::int64_t>(size);
        ChunkedWriter out(file.path);
        if (!out.IsOpen())
            return false;
        out.Append(Bytes(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(size)));
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(size));
        files.push_back(file);
        return out.Finish();
    }

    std::string m_folder;
    std::size_t m_pieceBytes;
    Bytes m_pending;
    std::size_t m_pieces = 0;
};

bool WriteAlbum(std::size_t album, const std::string& folder, std::int64_t pieceBytes,
                std::size_t count, std::vector<BenchFile>& files)
{
    AlbumWriter writer(folder, pieceBytes);
    // The order of the cases must match kKinds in WriteLibrary, which names the folders by the
    // same remainder.
    switch (album % 3) {
    case 0: {
        CbrFrames frames;
        return writer.Write(frames, count, files);
    }
    case 1: {
        CbrFrames frames(kIndex320, 320);
        return writer.Write(frames, count, files);
    }
    default: {
        VbrFrames frames;
        return writer.Write(frames, count, files);
    }
    }
}

}  // namespace

bool WriteLibrary(const std::string& directory, std::size_t count, std::int64_t pieceBytes,
                  std::vector<BenchFile>& files)
{
    constexpr const char* kKinds[] = {"cbr128", "cbr320", "vbr"};
    // Each successful album adds at least one file, its tagged last one if no other, so the loop
    // comes to an end. Entries already in `files` count towards `count`.
    for (std::size_t album = 0; files.size() < count; ++album) {
        char name[48];
        std::snprintf(name, sizeof name, "/album-%03zu-%s", album, kKinds[album % 3]);
        const std::string folder = directory + name;
        std::error_code error;
        // A folder that already exists is no error here, so a library can be written again over an
        // earlier one.
        std::filesystem::create_directories(folder, error);
        if (error || !WriteAlbum(album, folder, pieceBytes, count, files))
            return false;
    }
    return true;
}

bool WriteBenchFile(FileKind kind, const std::string& directory, BenchFile& file)
{
    file.name = FileName(kind);
    // "cbr-60min.mp3" becomes "cbr-60min".
    file.name.resize(file.name.size() - 4);  // without ".mp3"
    file.path = directory + "/" + FileName(kind);
    ChunkedWriter out(file.path);
    if (!out.IsOpen())
        return false;
    file.frames = WriteFrames(kind, out);
    out.Append(BenchTag());
    // Taken after the tag, so it is included; the bytes still waiting in the chunk are counted
    // before Finish writes them.
    file.size = out.Size();
    return out.Finish();
}

bool WriteAllBenchFiles(const std::string& directory, std::vector<BenchFile>& files)
{
    for (const FileKind kind : {FileKind::Cbr60Minutes, FileKind::Vbr60Minutes,
                                FileKind::Resync60Minutes, FileKind::Cbr1MiB, FileKind::Cbr1GiB}) {
        // Stops at the first failure; the files finished before it stay in the list.
        BenchFile file;
        if (!WriteBenchFile(kind, directory, file))
            return false;
        files.push_back(file);
    }
    return true;
}

}  // namespace bench
