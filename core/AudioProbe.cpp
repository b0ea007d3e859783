// SPDX-License-Identifier: MIT
#include "AudioProbe.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ByteOrder.h"
#include "FrameHeader.h"
#include "Id3v1Tag.h"
#include "Id3v2Header.h"
#include "StreamSearch.h"

namespace {

constexpr std::int32_t kSearchPositions = 10001;  // the start and the 10000 after it
constexpr std::size_t kHeaderSize = 4;

// The bytes of the file from `start` on that the probe has read.
struct Piece {
    std::array<unsigned char, kProbeSize> bytes;
    FileOffset start = 0;
    std::size_t size = 0;

    bool Holds(FileOffset at, std::size_t count) const
    {
        return at >= start
            && at - start + static_cast<FileOffset>(count) <= static_cast<FileOffset>(size);
    }
    const unsigned char* At(FileOffset at) const { return bytes.data() + (at - start); }
};

bool ReadPiece(AudioFileHandle& file, FileOffset start, Piece& piece)
{
    piece.start = start;
    piece.size = 0;
    return file.SeekRelative(start - file.Position())
        && file.Read(piece.bytes.data(), piece.bytes.size(), piece.size);
}

// A header that can begin a stream: every field it needs has a value the tables know.
bool CanBeginStream(std::uint32_t word)
{
    using namespace frame_header;
    return HasFrameSync(word) && DecodeVersion(word) != MPEG_RESERVED && DecodeLayer(word) != 0
        && BitrateIndex(word) != 15 && SampleRateIndex(word) != 3;
}

// The fields two headers of one stream share.
bool SameStream(std::uint32_t a, std::uint32_t b)
{
    constexpr std::uint32_t kStreamBits = 0xFFFE0C00;  // sync, version, layer, sample rate
    return (a & kStreamBits) == (b & kStreamBits);
}

// A free-format frame is as long as the distance to the next header, give or take the
// padding slot. A stream of them repeats the distance; one header of the same kind
// somewhere behind another (two APP2 markers of a JPEG, FF E2) does not. The distance
// is looked for only as far as the stream search takes a free-format frame to be long.
bool FreeFormatConfirmedAt(const Piece& piece, FileOffset at, std::uint32_t word)
{
    using namespace stream_search;
    const FileOffset slot = SlotBytes(word);
    for (FileOffset next = at + kMinFreeFormatLength;
         next <= at + kMaxFreeFormatLength + slot && piece.Holds(next, kHeaderSize); ++next) {
        if (!SameStream(word, BigEndian32(piece.At(next))))
            continue;
        const FileOffset distance = next - at;
        for (const FileOffset third :
             {next + distance - slot, next + distance, next + distance + slot}) {
            if (piece.Holds(third, kHeaderSize) && SameStream(word, BigEndian32(piece.At(third))))
                return true;
        }
    }
    return false;
}

bool ConfirmedAt(const Piece& piece, FileOffset at, FileOffset fileSize, FileOffset tagStart)
{
    using namespace frame_header;
    const std::uint32_t word = BigEndian32(piece.At(at));
    const MpegVersion version = DecodeVersion(word);
    const std::int32_t layer = DecodeLayer(word);
    const std::int32_t bitrate = LookUpBitrate(version, layer, BitrateIndex(word));
    const std::int32_t rate = LookUpSampleRate(version, SampleRateIndex(word));
    if (bitrate == 0)
        return FreeFormatConfirmedAt(piece, at, word);
    const FileOffset next = at + FrameLength(version, layer, bitrate, rate, PaddingBit(word));
    if (next == fileSize || next == tagStart)
        return true;  // a stream of one frame
    return piece.Holds(next, kHeaderSize) && SameStream(word, BigEndian32(piece.At(next)));
}

// The probe, which reads the tag at the end first.
ProbeResult ProbeFrom(AudioFileHandle& file, EndTag& end, TagBytes& tag)
{
    end = EndTag::Unreadable;
    if (!file.SeekFromEnd(0))
        return ProbeResult::Unreadable;
    const FileOffset fileSize = file.Position();
    end = ReadEndTag(file, tag);
    if (end == EndTag::Unreadable)
        return ProbeResult::Unreadable;
    const FileOffset tagStart =
        end == EndTag::Found ? fileSize - static_cast<FileOffset>(kTagSize) : -1;

    Piece piece;
    if (!ReadPiece(file, 0, piece))
        return ProbeResult::Unreadable;
    // Past the ID3v2 tags at the start, the first and each that directly follows it.
    FileOffset audio = 0;
    for (;;) {
        if (!piece.Holds(audio, id3v2::kHeaderSize)) {
            if (audio >= fileSize)
                return ProbeResult::NoAudio;
            if (!ReadPiece(file, audio, piece))
                return ProbeResult::Unreadable;
            if (!piece.Holds(audio, id3v2::kHeaderSize))
                break;  // fewer bytes than a tag's header: the search has them all
        }
        if (!id3v2::IsHeader(piece.At(audio)))
            break;
        audio += id3v2::TotalSize(piece.At(audio));
    }
    // The search and the frame that confirms a header need this much behind the audio's
    // start; a piece that has less, while the file has more, is read again from there.
    constexpr std::size_t kSearchReach = kSearchPositions + 2 * 2880 + kHeaderSize;
    if (!piece.Holds(
            audio, std::min<std::size_t>(kSearchReach, static_cast<std::size_t>(fileSize - audio)))
        && !ReadPiece(file, audio, piece))
        return ProbeResult::Unreadable;

    for (FileOffset at = audio; at < audio + kSearchPositions && piece.Holds(at, kHeaderSize);
         ++at) {
        if (CanBeginStream(BigEndian32(piece.At(at))) && ConfirmedAt(piece, at, fileSize, tagStart))
            return ProbeResult::Audio;
    }
    return ProbeResult::NoAudio;
}

}  // namespace

ProbeResult ProbeForMpegAudio(AudioFileHandle& file)
{
    EndTag end = EndTag::Unreadable;
    TagBytes tag{};
    return ProbeForMpegAudio(file, end, tag);
}

ProbeResult ProbeForMpegAudio(AudioFileHandle& file, EndTag& end, TagBytes& tag)
{
    const ProbeResult result = ProbeFrom(file, end, tag);
    if (result == ProbeResult::Unreadable)
        end = EndTag::Unreadable;
    return result;
}
