// The frame walk. From the first frame sync (at one of the first 10001 byte positions,
// or behind a leading ID3v2 tag) the walk jumps from header to header by the length
// each header gives, tolerating up to 10000 bytes without a sync between two frames.
// Anything carrying the 11-bit sync is taken as a header; nothing else is recognised.

#include "MpegAudioFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "NativeFileSystem.h"

namespace {

constexpr std::int32_t kMaxSearchAttempts = 10000;
constexpr std::size_t kHeaderSize = 4;

// The resynchronising search reads this many bytes at a time and looks at every byte
// position in them that still has four bytes behind it; the chunks overlap by three
// bytes, so each position is examined exactly once, as it would be one read at a time.
constexpr std::size_t kSearchChunkSize = 4096;

// The four bytes are reversed and then taken as a little-endian word, which puts the
// first byte of the file in the most significant place.
std::uint32_t HeaderWordOf(const unsigned char* fileBytes)
{
    unsigned char bytes[kHeaderSize];
    std::memcpy(bytes, fileBytes, sizeof bytes);
    CMpegAudioFile::SwapBytes(bytes, sizeof bytes);
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
         | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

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
        if (frame_header::HasFrameSync(HeaderWordOf(chunk + i)))
            return i;
    }
    return positions;
}

// Examines the next `positions` byte positions from the current one for a frame sync, a
// chunk at a time. On success `header` holds the word and the position is just past it.
// On failure the position is where reading one position at a time would have left it:
// at the end of the file, or four bytes past the last position examined.
bool SearchForward(AudioFileHandle& file, std::uint32_t& header, std::int32_t positions)
{
    unsigned char chunk[kSearchChunkSize];
    auto left = static_cast<std::size_t>(positions);
    while (left > 0) {
        const std::size_t want = std::min(sizeof chunk, left + kHeaderSize - 1);
        std::size_t got = 0;
        if (!file.Read(chunk, want, got))
            return false;
        const std::size_t examinable = got >= kHeaderSize ? got - (kHeaderSize - 1) : 0;
        const std::size_t at = FirstSyncIn(chunk, examinable);
        if (at < examinable) {
            header = HeaderWordOf(chunk + at);
            file.SeekRelative(static_cast<FileOffset>(at + kHeaderSize)
                              - static_cast<FileOffset>(got));
            return true;
        }
        if (examinable > 0)
            header = HeaderWordOf(chunk + examinable - 1);  // the last word tried
        if (got < want)
            return false;  // the last positions of the file have fewer than four bytes
        left -= examinable;
        if (left > 0)
            file.SeekRelative(-static_cast<FileOffset>(kHeaderSize - 1));
    }
    return false;
}

// A leading ID3v2 tag: "ID3", two version bytes below 0xFF, a flags byte and a 28-bit
// size in four bytes of 7 bits each, most significant first. The size excludes the
// 10-byte header and the 10-byte footer that flag 0x10 announces.
constexpr std::size_t kId3v2HeaderSize = 10;
constexpr unsigned char kId3v2FooterFlag = 0x10;

bool IsId3v2Header(const unsigned char (&h)[kId3v2HeaderSize])
{
    return h[0] == 'I' && h[1] == 'D' && h[2] == '3' && h[3] < 0xFF && h[4] < 0xFF
        && h[6] < 0x80 && h[7] < 0x80 && h[8] < 0x80 && h[9] < 0x80;
}

FileOffset Id3v2TotalSize(const unsigned char (&h)[kId3v2HeaderSize])
{
    const FileOffset size = (FileOffset{h[6]} << 21) | (FileOffset{h[7]} << 14)
                          | (FileOffset{h[8]} << 7) | FileOffset{h[9]};
    const FileOffset footer = (h[5] & kId3v2FooterFlag) != 0 ? 10 : 0;
    return static_cast<FileOffset>(kId3v2HeaderSize) + size + footer;
}

// Leaves the position behind a leading ID3v2 tag, or at the start when there is none.
// Without this, bytes inside the tag (a UTF-16 byte-order mark, a JPEG cover) pass the
// sync test and the walk reports a stream that is not there.
void SkipLeadingId3v2Tag(AudioFileHandle& file)
{
    unsigned char header[kId3v2HeaderSize];
    std::size_t got = 0;
    if (!file.Read(header, sizeof header, got))
        return;  // the search that follows meets the same error and finds nothing
    if (got == sizeof header && IsId3v2Header(header))
        file.SeekRelative(Id3v2TotalSize(header) - static_cast<FileOffset>(got));
    else
        file.SeekRelative(-static_cast<FileOffset>(got));
}

// What a header says about its frame, in the scan's version and layer (those of the
// first frame).
struct FrameMeasure {
    std::int32_t bitrate = 0;     // kbit/s from the table; 0 or -1 where it has none
    std::int32_t sampleRate = 0;  // Hz; the previous frame's where the table has none
    std::int32_t length = 0;      // bytes from this header to the next
    double duration = 0.0;        // seconds, where the bitrate is not 0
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
        FrameMeasure& kept = m_byHeaderBits[(header >> 9) & 0x7F];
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

private:
    FrameMeasure Measure(std::uint32_t header, std::int32_t sampleRate) const
    {
        using namespace frame_header;
        FrameMeasure m;
        // The bitrate of a layer-0 scan stays 0: no table applies to it.
        if (m_layer > 0)
            m.bitrate = LookUpBitrate(m_version, m_layer, BitrateIndex(header));
        m.sampleRate = sampleRate;
        if (sampleRate == 0)
            return m;  // no frame can be measured
        m.length = FrameLength(m_version, m_layer, m.bitrate, sampleRate, PaddingBit(header));
        if (m.bitrate != 0)
            m.duration = FrameDuration(m.length, m.bitrate);
        return m;
    }

    MpegVersion m_version = MPEG_RESERVED;
    std::int32_t m_layer = 0;
    FrameMeasure m_byHeaderBits[128];
};

}  // namespace

CMpegAudioFile::CMpegAudioFile(std::string fileName)
{
    Reset();
    if (fileName != "")
        Analyze(fileName);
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
    header = 0;
    if (skip > 0)
        file.SeekRelative(skip);

    // Where a frame says the next one starts, it nearly always does: one read.
    unsigned char bytes[kHeaderSize];
    std::size_t got = 0;
    if (!file.Read(bytes, sizeof bytes, got) || got < sizeof bytes)
        return false;
    header = HeaderWordOf(bytes);
    if (frame_header::HasFrameSync(header))
        return true;
    file.SeekRelative(-3);  // one byte further than the last try
    return SearchForward(file, header, kMaxSearchAttempts);
}

bool CMpegAudioFile::Analyze(std::string fileName)
{
    NativeFileSystem files;
    return Analyze(std::move(fileName), files);
}

bool CMpegAudioFile::Analyze(std::string fileName, AudioFileSystem& files)
{
    Reset();
    const std::unique_ptr<AudioFileHandle> file = files.OpenForAnalysis(fileName);
    if (!file)
        return false;

    ScanFrames(*file);
    ReadTag(*file);
    m_strFileName = std::move(fileName);
    file->Close();
    return true;
}

void CMpegAudioFile::ScanFrames(AudioFileHandle& file)
{
    using namespace frame_header;

    // 64-bit, so no number of frames can overflow it; the average fits 32 bits.
    std::int64_t bitrateSum = 0;
    double duration = 0.0;
    std::uint32_t header = 0;
    FrameMeasures measures;

    SkipLeadingId3v2Tag(file);
    bool found = FindFrameHeader(file, header, 0);
    while (found) {
        if (m_nFrames == 0) {
            m_nVersion = DecodeVersion(header);
            m_nLayer = DecodeLayer(header);
            m_bProtected = DecodeProtected(header);
            measures.StartScan(m_nVersion, m_nLayer);
        }
        const FrameMeasure frame = measures.Of(header, m_nSampleRate);
        if (frame.bitrate > 0)
            bitrateSum += frame.bitrate;
        // If the first header has no sample rate, no frame can be measured and the walk
        // ends.
        if (frame.sampleRate == 0)
            break;
        m_nSampleRate = frame.sampleRate;

        m_nChannelMode = DecodeChannelMode(header);
        m_bCopyright = CopyrightBit(header);
        m_bOriginal = OriginalBit(header);
        m_nEmphasis = DecodeEmphasis(header);

        ++m_nFrames;
        if (frame.bitrate != 0)
            duration += frame.duration;

        // Frames of 4 bytes or less (free format, bitrate index 15) resume the search
        // right behind their header.
        found = FindFrameHeader(file, header, frame.length - 4);
    }

    if (m_nFrames > 0) {
        m_nValidity |= VALID_DATA;
        m_nBitrate = static_cast<std::int32_t>(bitrateSum / m_nFrames);
        m_nLength = WholeSeconds(duration);
    }
}
