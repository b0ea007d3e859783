// SPDX-License-Identifier: MIT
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

// Where the tags lie, as big-endian words, written once for Find and for the walk, which
// looks for them in every frame and so has them inline.
constexpr std::uint32_t TagWord(const char (&tag)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) << 24
        | static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 16
        | static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 8
        | static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3]));
}
constexpr std::uint32_t kXingWord = TagWord("Xing");
constexpr std::uint32_t kInfoWord = TagWord("Info");
constexpr std::uint32_t kVbriWord = TagWord("VBRI");

// The Xing/Info tag's place in a frame without a CRC word: behind the side information.
constexpr std::size_t XingOffset(bool mpeg1, bool mono)
{
    return 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
}
// Behind a CRC word, where some encoders put it.
constexpr std::size_t kCrcShift = 2;
constexpr std::size_t kVbriOffset = 36;
// The bytes of a frame that hold every place a tag may begin at, and its four bytes.
constexpr std::size_t kTagPlacesEnd = XingOffset(true, false) + kCrcShift + 4;
static_assert(kVbriOffset + 4 <= kTagPlacesEnd);

constexpr bool IsXingWord(std::uint32_t word)
{
    return word == kXingWord || word == kInfoWord;
}

}  // namespace vbr_header
