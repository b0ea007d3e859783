// SPDX-License-Identifier: MIT
#pragma once
// How the stream check finds a stream and follows it: what stays the same along one
// stream, the lengths of its frames, and the search for the place where a stream begins.
// A place is taken only where the frames that follow confirm it: each next header at the
// distance the one before gives, carrying the same stream. Three headers in all confirm a
// stream of its own; two do where a stream is already in hand (the place where it goes
// on) or where the audio should start. The end of the audio counts as a header: a frame
// that ends exactly there stands for one more.
//
// Free format (bitrate index 0): the length of an unpadded frame is the distance to the
// next header of the stream, the first one a chain of that length confirms.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteOrder.h"
#include "FileAccess.h"
#include "FrameHeader.h"
#include "StreamWindow.h"

namespace stream_search {

constexpr std::size_t kHeaderBytes = 4;

// Free format: the unpadded frames a stream may have. The longest a real encoder makes
// is 2880 bytes (640 kbit/s at 32 kHz) or 5760 (MPEG 2.5 at 8 kHz).
constexpr std::int32_t kMinFreeFormatLength = 24;
constexpr std::int32_t kMaxFreeFormatLength = 8192;

// A search looks at this many positions at a time, with the bytes that confirming a
// place among them needs: three frames of the longest kind.
constexpr std::size_t kSearchChunk = 4096;
constexpr std::size_t kConfirmReach = 3 * (kMaxFreeFormatLength + 4) + kHeaderBytes;
static_assert(kSearchChunk + kConfirmReach <= StreamWindow::kMaxLook);

inline bool IsMono(std::uint32_t header)
{
    return frame_header::DecodeChannelMode(header) == CHANNEL_SINGLE;
}

// A header a stream can start with: the sync, a version, a layer, a bitrate index other
// than 15, a sample rate, and an emphasis other than the reserved one.
inline bool IsPlausible(std::uint32_t header)
{
    using namespace frame_header;
    return HasFrameSync(header) && DecodeVersion(header) != MPEG_RESERVED
        && DecodeLayer(header) != 0 && BitrateIndex(header) != 15 && SampleRateIndex(header) != 3
        && DecodeEmphasis(header) != EMPHASIS_RESERVED;
}

inline std::int32_t SlotBytes(std::uint32_t header)
{
    return frame_header::SlotBytes(frame_header::DecodeLayer(header));
}

inline std::int32_t SamplesPerFrame(std::uint32_t header)
{
    return frame_header::SamplesPerFrame(frame_header::DecodeVersion(header),
                                         frame_header::DecodeLayer(header));
}

// What stays the same along one stream: the version, layer and sample rate of its first
// header (the bits of the mask), mono or not, free format or not; and for free format
// the length of an unpadded frame. The channel mode may switch between stereo, joint
// stereo and dual channel frame by frame, as encoders do.
class Stream {
public:
    Stream() = default;
    Stream(std::uint32_t first, std::int32_t freeLength)
        : m_first(first),
          m_freeLength(freeLength)
    {
    }

    bool Carries(std::uint32_t header) const
    {
        using namespace frame_header;
        return (header & kFixedBits) == (m_first & kFixedBits) && IsMono(header) == IsMono(m_first)
            && (BitrateIndex(header) == 0) == FreeFormat() && BitrateIndex(header) != 15
            && DecodeEmphasis(header) != EMPHASIS_RESERVED;
    }

    // Bytes from `header` (one the stream carries) to the next.
    std::int32_t LengthOf(std::uint32_t header) const;

    std::uint32_t First() const { return m_first; }
    bool FreeFormat() const { return frame_header::BitrateIndex(m_first) == 0; }
    std::int32_t FreeLength() const { return m_freeLength; }
    MpegVersion Version() const { return frame_header::DecodeVersion(m_first); }
    std::int32_t Layer() const { return frame_header::DecodeLayer(m_first); }
    std::int32_t SampleRate() const
    {
        return frame_header::LookUpSampleRate(Version(), frame_header::SampleRateIndex(m_first));
    }

    // "MPEG 1 Layer III, 44,100 Hz, stereo".
    std::string Name() const;

    double Seconds(std::int64_t frames) const
    {
        return static_cast<double>(frames) * SamplesPerFrame(m_first) / SampleRate();
    }

private:
    // AAAAAAAA AAABBCC. ........ ........ and ........ ........ ....FF.. ........
    static constexpr std::uint32_t kFixedBits = 0xFFFE0C00u;

    std::uint32_t m_first = 0;
    std::int32_t m_freeLength = 0;
};

// The frame lengths of one stream by the header bits they depend on, the bitrate index
// and the padding bit (bits 15 to 12 and 9), worked out once: the walk meets the same
// few headers again and again, and a length takes two divisions. 0 for the headers the
// stream does not carry.
class FrameLengths {
public:
    void Build(const Stream& stream);

    std::int32_t Of(std::uint32_t header) const { return m_length[KeyOf(header)]; }

    // The longest frame of the stream.
    std::size_t Longest() const { return m_longest; }

private:
    static std::size_t KeyOf(std::uint32_t header)
    {
        return (header >> 12 & 0xFu) << 1 | (header >> 9 & 1u);
    }

    std::int32_t m_length[32] = {};
    std::size_t m_longest = 0;
};

// A place where a stream begins.
struct Found {
    FileOffset at = 0;
    std::uint32_t header = 0;
    std::int32_t freeLength = 0;  // free format: the length of an unpadded frame
};

// Finds streams in the audio the window shows, which ends at the audio limit (where the
// tags at the end begin). An I/O error makes the window fail (StreamWindow::Failed),
// and every search then finds nothing.
class StreamSearch {
public:
    explicit StreamSearch(StreamWindow& window)
        : m_window(window)
    {
    }

    void SetAudioLimit(FileOffset limit) { m_audioLimit = limit; }

    // Bounds the looks for a free-format stream's frame length by the size of the file
    // (see FreeFormatHolds).
    void SetFileSize(FileOffset size)
    {
        m_freeFormatBudget = kFreeFormatLooksPerByte * size + kMaxLook;
    }

    // The header at `at`, where the audio has four bytes there.
    bool HeaderAt(FileOffset at, std::uint32_t& header);

    // Whether `links` frames of `stream` follow one another from `at`, whose header is
    // `first`.
    bool ChainHolds(FileOffset at, std::uint32_t first, const Stream& stream, int links);

    // Whether a stream of its own begins at `at` with `header`, confirmed by `links`
    // headers; for free format, with the length of its unpadded frames.
    bool Confirms(FileOffset at, std::uint32_t header, int links, std::int32_t& freeLength);

    // The first place from `from` on, before `before`, where a stream begins: a header
    // that `current` carries (or at `preferred`, where the audio should start) followed
    // by one more frame of it, or any other plausible header followed by two.
    bool FindStream(FileOffset from, FileOffset before, const Stream* current, FileOffset preferred,
                    Found& found);

    // Follows the frames of the stream found at `start` until `until` or the first header
    // that is not the stream's; gives where it stopped.
    FileOffset FollowFrames(const Found& start, FileOffset until);

private:
    // A free-format header's frame length is looked for among the next 8 KiB, and a file
    // can hold such a header every few bytes. Each look spends its reach from a budget of
    // this many bytes for each byte of the file (a real file needs one look a stream);
    // once it is spent, free-format headers start no stream. Each look tries the first
    // few distances to a header of the stream, of which the first is nearly always it.
    static constexpr FileOffset kFreeFormatLooksPerByte = 32;
    static constexpr FileOffset kMaxLook = kMaxFreeFormatLength + 1;
    static constexpr int kFreeFormatTries = 8;

    bool FreeFormatHolds(FileOffset at, std::uint32_t first, int links, std::int32_t& freeLength);

    StreamWindow& m_window;
    FileOffset m_audioLimit = 0;
    FileOffset m_freeFormatBudget = 0;
};

}  // namespace stream_search
