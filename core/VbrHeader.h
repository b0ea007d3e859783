#pragma once
// The header frame an encoder puts first in a Layer III stream, in place of audio, so
// that a player knows the stream's length without walking it. Its side information is
// all zero; the header follows it.
//
//   Xing/Info (Xing, LAME, ffmpeg; "Xing" for a variable bitrate, "Info" for a constant
//   one), at the end of the side information: 4 + 17 or 32 bytes into the frame for
//   MPEG 1 mono or not, 4 + 9 or 17 for MPEG 2 and 2.5. In a frame with a CRC some
//   encoders put it 2 bytes further, behind the CRC word; LAME does not.
//     offset  length  field
//          0       4  "Xing" or "Info"
//          4       4  flags, big-endian: 1 frames, 2 bytes, 4 TOC, 8 quality
//          8       4  frames, where flag 1 is set (big-endian, as all below)
//                  4  bytes, where flag 2 is set
//                100  seek table, where flag 4 is set
//                  4  quality, where flag 8 is set
//        120       9  LAME's extension: the encoder's name, "LAME3.100", "Lavc59.37"
//
//   VBRI (Fraunhofer), 32 bytes behind the header whatever the side information:
//     offset  length  field
//          0       4  "VBRI"
//          4       2  version
//          6       2  delay
//          8       2  quality
//         10       4  bytes
//         14       4  frames
//         18          seek table (its size, scale and entries)
//
// What the counts include differs between encoders; the check says which it accepts.

#include <cstddef>
#include <cstdint>
#include <string>

enum class VbrHeaderKind { None, Xing, Info, Vbri };

struct VbrHeader {
    VbrHeaderKind kind = VbrHeaderKind::None;
    std::int64_t frames = -1;  // -1: the header does not say
    std::int64_t bytes = -1;
    std::string encoder;  // from LAME's extension; empty where there is none
};

namespace vbr_header {

// The most bytes of a frame, from its first header byte, a look reads: the encoder's
// name behind a Xing header two bytes behind the largest side information.
constexpr std::size_t kReach = 6 + 32 + 120 + 9;

// "Xing", "Info" or "VBRI"; "" for None.
const char* NameOf(VbrHeaderKind kind);

// The header in the Layer III frame that starts at `frame` (`available` bytes of it,
// at most its length), or kind None.
VbrHeader Find(std::uint32_t header, const unsigned char* frame, std::size_t available);

// Whether the Layer III frame at `frame` (`available` bytes of it) carries one of the
// tags where a header lies: the cheap test, on every frame of a walk, that decides
// whether Find is worth calling. Written here so that the walk's loop has it inline.
inline bool HasTag(std::uint32_t header, const unsigned char* frame, std::size_t available)
{
    const auto is = [frame, available](std::size_t at, const char* tag) {
        return at + 4 <= available && frame[at] == tag[0] && frame[at + 1] == tag[1]
            && frame[at + 2] == tag[2] && frame[at + 3] == tag[3];
    };
    if (((header >> 17) & 0x3u) != 0x1u)  // not Layer III
        return false;
    const bool mono = ((header >> 6) & 0x3u) == 0x3u;
    const bool mpeg1 = ((header >> 19) & 0x3u) == 0x3u;
    const std::size_t end = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    const bool crc = ((header >> 16) & 0x1u) == 0;
    return is(end, "Xing") || is(end, "Info")
        || (crc && (is(end + 2, "Xing") || is(end + 2, "Info"))) || is(36, "VBRI");
}

}  // namespace vbr_header
