// SPDX-License-Identifier: MIT
// The frame walk. From the first frame sync (at one of the first 10001 byte positions,
// or behind the leading ID3v2 tags) the walk jumps from header to header by the length
// each header gives, tolerating up to 10000 bytes without a sync between two frames.
// Anything carrying the 11-bit sync is taken as a header; nothing else is recognised.

#include "MpegAudioFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ByteOrder.h"
#include "Id3v2Header.h"
#include "NativeFileSystem.h"

namespace {

constexpr std::int32_t kMaxSearchAttempts = 10000;
constexpr std::size_t kHeaderSize = 4;

// The resynchronising search asks for this many bytes at a time (a buffered file shows
// more) and looks at every byte position in them that still has four bytes behind it;
// the chunks overlap by three bytes, so each position is examined exactly once, as it
// would be one read at a time.
constexpr std::size_t kSearchChunkSize = 4096;

// The first of the `positions` byte positions of `chunk` (each with four bytes behind
// it) that holds a frame sync, or `positions` when none does. A sync starts with 0xFF,
// which memchr finds far faster than a test at every byte.
std::size_t FirstSyncIn(const unsigned char* chunk, std::size_t positions)
{
    for (std::size_t i = 0; i < positions; ++i) {
        const void* ff = std::memchr(chunk + i, 0xFF, positions - i);
        if (ff == nullptr)
            break;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(ff) - chunk);
        if (frame_header::HasFrameSync(BigEndian32(chunk + i)))
            return i;
    }
    return positions;
}

// The file as the walk sees it: the bytes the handle shows from its position on (View)
// and the walk's place among them. The handle's position stays at the start of what it
// showed, and moves only when the walk needs bytes beyond it, so a header among the
// shown bytes costs no call through the file interface and no copy. Over a buffered
// file that is one call per buffer's worth; over a handle that holds nothing it is the
// reads one position at a time would make.
class FileWindow {
public:
    explicit FileWindow(AudioFileHandle& file)
        : m_file(file)
    {
    }

    // Makes at least `size` bytes from the walk's place visible, or what the file has
    // left there; Size() tells how many. False on an I/O error.
    bool Show(std::size_t size)
    {
        if (m_offset + size <= m_shown)
            return true;
        if (m_offset > 0 && !m_file.SeekRelative(static_cast<FileOffset>(m_offset)))
            return false;
        m_offset = 0;
        return m_file.View(size, m_scratch, m_bytes, m_shown);
    }

    // The bytes shown from the walk's place on, once Show has made them visible.
    const unsigned char* Bytes() const { return m_bytes + m_offset; }
    std::size_t Size() const { return m_shown > m_offset ? m_shown - m_offset : 0; }

    void Advance(std::size_t distance) { m_offset += distance; }

    // Hands the walk's place back to the handle as its position.
    void Leave()
    {
        // Forward, so it cannot fail: a position past the end is allowed.
        if (m_offset > 0)
            static_cast<void>(m_file.SeekRelative(static_cast<FileOffset>(m_offset)));
        m_offset = 0;
        m_shown = 0;
    }

private:
    AudioFileHandle& m_file;
    const unsigned char* m_bytes = nullptr;
    std::size_t m_shown = 0;
    std::size_t m_offset = 0;  // from the handle's position, which is m_bytes[0]
    unsigned char m_scratch[kSearchChunkSize];
};

// Examines the next `positions` byte positions from the walk's place for a frame sync,
// as many at once as are shown. On success `header` holds the word and the place is
// just past it. A handle that shows only what is asked for is asked for the bytes one
// position at a time would read, and no more: a chunk, the next one overlapping it by
// three bytes, up to the four bytes of the last position.
bool SearchForward(FileWindow& window, std::uint32_t& header, std::int32_t positions)
{
    auto left = static_cast<std::size_t>(positions);
    while (left > 0) {
        const std::size_t want = std::min(kSearchChunkSize, left + kHeaderSize - 1);
        if (!window.Show(want))
            return false;
        const std::size_t shown = window.Size();
        const std::size_t examinable =
            shown >= kHeaderSize ? std::min(shown - (kHeaderSize - 1), left) : 0;
        const std::size_t at = FirstSyncIn(window.Bytes(), examinable);
        if (at < examinable) {
            header = BigEndian32(window.Bytes() + at);
            window.Advance(at + kHeaderSize);
            return true;
        }
        if (examinable > 0)
            header = BigEndian32(window.Bytes() + examinable - 1);  // the last word tried
        if (shown < want)
            return false;  // the last positions of the file have fewer than four bytes
        window.Advance(examinable);
        left -= examinable;
    }
    return false;
}

// FindFrameHeader over the window: after skipping `skip` bytes when positive, the header
// at the walk's place, else the first sync among the 10000 positions after it.
bool NextFrameHeader(FileWindow& window, std::uint32_t& header, std::int32_t skip)
{
    header = 0;
    if (skip > 0)
        window.Advance(static_cast<std::size_t>(skip));

    // Where a frame says the next one starts, it nearly always does.
    if (!window.Show(kHeaderSize) || window.Size() < kHeaderSize)
        return false;
    header = BigEndian32(window.Bytes());
    if (frame_header::HasFrameSync(header)) {
        window.Advance(kHeaderSize);
        return true;
    }
    window.Advance(1);  // one byte further than the last try
    return SearchForward(window, header, kMaxSearchAttempts);
}

// Leaves the position behind the ID3v2 tags at the start of the file (Id3v2Header.h):
// the first, and every one that directly follows the one before, as taggers that add a
// tag in front of an old one leave them. Without this, bytes inside a tag (a UTF-16
// byte-order mark, a JPEG cover) pass the sync test and the walk reports a stream that
// is not there; behind two tags, the second one's text hides the audio altogether.
void SkipLeadingId3v2Tags(AudioFileHandle& file)
{
    for (;;) {
        unsigned char header[id3v2::kHeaderSize];
        std::size_t got = 0;
        if (!file.Read(header, sizeof header, got))
            return;  // the search that follows meets the same error and finds nothing
        // Neither seek can fail: the first goes forward, the second back to where the
        // read began.
        if (got < sizeof header || !id3v2::IsHeader(header)) {
            static_cast<void>(file.SeekRelative(-static_cast<FileOffset>(got)));
            return;
        }
        // A tag that claims more than the file holds leaves the position past its end,
        // where the next look reads nothing.
        static_cast<void>(
            file.SeekRelative(id3v2::TotalSize(header) - static_cast<FileOffset>(got)));
    }
}

// What a header says about its frame, in the scan's version and layer (those of the
// first frame), in the form the walk adds up.
struct FrameMeasure {
    std::int32_t summedBitrate = 0;  // kbit/s from the table; 0 where it has 0 or -1
    std::int32_t sampleRate = 0;     // Hz; the previous frame's where the table has none
    std::int32_t length = 0;         // bytes from this header to the next
    std::size_t step = 0;            // the same, but at least the header: frames of 4 bytes
                                     // or less (free format, bitrate index 15) resume the
                                     // search right behind their header
    double duration = 0.0;           // seconds; 0.0 where the bitrate is 0, which adds
                                     // nothing to any sum
    bool known = false;
};

// Working out a frame's measures takes two divisions, and they lie on the walk's path
// from one header to the next. A stream uses few distinct headers (one or two for a
// constant bitrate, at most fifteen bitrates twice for a variable one), so the measures
// are kept by the header bits they depend on: the bitrate index, the sample-rate index
// and the padding bit (bits 15 to 9). The same header gives the same numbers, so the
// walk's results are those of working them out every time.
class FrameMeasures {
public:
    void StartScan(MpegVersion version, std::int32_t layer)
    {
        m_version = version;
        m_layer = layer;
        for (FrameMeasure& m : m_byHeaderBits)
            m.known = false;
    }

    FrameMeasure Of(std::uint32_t header, std::int32_t previousSampleRate)
    {
        FrameMeasure& kept = m_byHeaderBits[KeyOf(header)];
        if (kept.known)
            return kept;
        const std::int32_t rate =
            frame_header::LookUpSampleRate(m_version, frame_header::SampleRateIndex(header));
        if (rate == 0)
            return Measure(header, previousSampleRate);  // depends on the frame before: not kept
        kept = Measure(header, rate);
        kept.known = true;
        return kept;
    }

    // The kept measures of `header`, or null when they have not been worked out yet or
    // depend on the frame before.
    const FrameMeasure* Kept(std::uint32_t header) const
    {
        const FrameMeasure& kept = m_byHeaderBits[KeyOf(header)];
        return kept.known ? &kept : nullptr;
    }

private:
    static std::size_t KeyOf(std::uint32_t header) { return (header >> 9) & 0x7F; }

    FrameMeasure Measure(std::uint32_t header, std::int32_t sampleRate) const
    {
        using namespace frame_header;
        FrameMeasure m;
        // The bitrate of a layer-0 scan stays 0: no table applies to it.
        const std::int32_t bitrate =
            m_layer > 0 ? LookUpBitrate(m_version, m_layer, BitrateIndex(header)) : 0;
        m.summedBitrate = std::max(bitrate, 0);
        m.sampleRate = sampleRate;
        if (sampleRate == 0)
            return m;  // no frame can be measured
        m.length = FrameLength(m_version, m_layer, bitrate, sampleRate, PaddingBit(header));
        m.step = static_cast<std::size_t>(std::max<std::int32_t>(m.length, kHeaderSize));
        if (bitrate != 0)
            m.duration = FrameDuration(m.length, bitrate);
        return m;
    }

    MpegVersion m_version = MPEG_RESERVED;
    std::int32_t m_layer = 0;
    FrameMeasure m_byHeaderBits[128];
};

// What the walk adds up over the frames it counts. The fields that describe the last
// frame are decoded once from its header when the walk ends.
struct WalkTotals {
    std::int64_t frames = 0;      // 64-bit, so no file can overflow it
    std::int64_t bitrateSum = 0;  // likewise; the average fits 32 bits
    double duration = 0.0;        // added one frame at a time, in file order
    std::int32_t sampleRate = 0;  // the last counted frame's
    std::uint32_t lastHeader = 0;

    void Count(const FrameMeasure& frame, std::uint32_t header)
    {
        ++frames;
        bitrateSum += frame.summedBitrate;
        duration += frame.duration;
        sampleRate = frame.sampleRate;
        lastHeader = header;
    }
};

// Counts the frames that follow the walk's place, header after header, as long as each
// header lies among the shown bytes, carries the sync, and has measures already kept:
// the common case, done on local copies without a call. Stops in front of the first
// header that is not such, which the walk's general step then takes.
void CountKeptFrames(FileWindow& window, const FrameMeasures& measures, WalkTotals& totals)
{
    const std::size_t size = window.Size();
    if (size < kHeaderSize)
        return;
    const unsigned char* const bytes = window.Bytes();
    const std::size_t lastPlace = size - kHeaderSize;  // the last with a whole header
    WalkTotals t = totals;
    std::size_t at = 0;
    while (at <= lastPlace) {
        const std::uint32_t header = BigEndian32(bytes + at);
        if (!frame_header::HasFrameSync(header))
            break;
        const FrameMeasure* const frame = measures.Kept(header);
        if (frame == nullptr)
            break;
        // The frames that repeat this header (every frame of a constant bitrate) have
        // its measures. Where the next header lies then does not wait for this one's
        // bytes, so the processor can fetch headers ahead.
        do {
            t.Count(*frame, header);
            at += frame->step;
        } while (at <= lastPlace && BigEndian32(bytes + at) == header);
    }
    totals = t;
    window.Advance(at);
}

}  // namespace

CMpegAudioFile::CMpegAudioFile(std::string fileName)
{
    Reset();
    // A constructor has no result to give: the record's validity bits tell.
    if (fileName != "")
        static_cast<void>(Analyze(fileName));
}

void CMpegAudioFile::Reset()
{
    m_strFileName.clear();
    m_nValidity = 0;
    m_strArtist.clear();
    m_strTitle.clear();
    m_strAlbum.clear();
    m_strComment.clear();
    m_strYear.clear();
    m_nTrack = 0;
    m_nGenre = GENRE_NONE;
    m_nFrames = 0;
    m_nLength = 0;
    m_nVersion = MPEG_RESERVED;
    m_nLayer = 0;
    m_bProtected = 0;
    m_nBitrate = 0;
    m_nSampleRate = 0;
    m_nChannelMode = CHANNEL_STEREO;
    m_nEmphasis = EMPHASIS_NONE;
    m_bCopyright = 0;
    m_bOriginal = 0;
}

void CMpegAudioFile::SwapBytes(void* buffer, std::int32_t length)
{
    if (buffer == nullptr || length == 0)
        return;
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (std::int32_t i = 0; i < length / 2; ++i) {
        const unsigned char b = bytes[i];
        bytes[i] = bytes[length - 1 - i];
        bytes[length - 1 - i] = b;
    }
}

bool CMpegAudioFile::FindFrameHeader(AudioFileHandle& file, std::uint32_t& header,
                                     std::int32_t skip)
{
    FileWindow window(file);
    const bool found = NextFrameHeader(window, header, skip);
    window.Leave();
    return found;
}

bool CMpegAudioFile::Analyze(std::string fileName)
{
    NativeFileSystem files;
    return Analyze(std::move(fileName), files);
}

bool CMpegAudioFile::Analyze(std::string fileName, AudioFileSystem& files)
{
    StreamTotals totals;
    return Analyze(std::move(fileName), files, totals);
}

bool CMpegAudioFile::Analyze(std::string fileName, AudioFileSystem& files, StreamTotals& totals)
{
    Reset();
    totals = StreamTotals{};
    const std::unique_ptr<AudioFileHandle> file = files.OpenForAnalysis(fileName);
    if (!file)
        return false;

    totals = ScanFrames(*file);
    ReadTag(*file);
    m_strFileName = std::move(fileName);
    // What was read stands whatever closing a file opened for reading says.
    static_cast<void>(file->Close());
    return true;
}

StreamTotals CMpegAudioFile::ScanFrames(AudioFileHandle& file)
{
    using namespace frame_header;

    SkipLeadingId3v2Tags(file);
    FileWindow window(file);
    std::uint32_t header = 0;
    bool found = NextFrameHeader(window, header, 0);
    FrameMeasures measures;
    WalkTotals totals;
    if (found) {
        m_nVersion = DecodeVersion(header);
        m_nLayer = DecodeLayer(header);
        m_bProtected = DecodeProtected(header);
        measures.StartScan(m_nVersion, m_nLayer);
    }
    while (found) {
        const FrameMeasure frame = measures.Of(header, totals.sampleRate);
        // If the first header has no sample rate, no frame can be measured and the walk
        // ends.
        if (frame.sampleRate == 0)
            break;
        totals.Count(frame, header);
        window.Advance(frame.step - kHeaderSize);
        CountKeptFrames(window, measures, totals);
        found = NextFrameHeader(window, header, 0);
    }
    window.Leave();

    if (totals.frames > 0) {
        m_nValidity |= VALID_DATA;
        m_nFrames = static_cast<std::uint32_t>(
            std::min<std::int64_t>(totals.frames, std::numeric_limits<std::uint32_t>::max()));
        m_nBitrate = static_cast<std::int32_t>(totals.bitrateSum / totals.frames);
        m_nLength = WholeSeconds(totals.duration);
        m_nSampleRate = totals.sampleRate;
        m_nChannelMode = DecodeChannelMode(totals.lastHeader);
        m_bCopyright = CopyrightBit(totals.lastHeader);
        m_bOriginal = OriginalBit(totals.lastHeader);
        m_nEmphasis = DecodeEmphasis(totals.lastHeader);
    }
    return StreamTotals{totals.frames, totals.duration};
}
