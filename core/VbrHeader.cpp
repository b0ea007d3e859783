// SPDX-License-Identifier: MIT
#include "VbrHeader.h"

#include "ByteOrder.h"
#include "FrameHeader.h"

namespace vbr_header {
namespace {

// Looks for an encoder's header at the few places where one can lie in a Layer III frame, and
// reads its counts and encoder name. Find tries the Xing/Info places before the VBRI one and takes
// the first match. Each reader checks its bounds before it reads and fills the result only once
// the tag word has matched, so a failed try leaves nothing behind for the next.
constexpr std::size_t kTagBytes = 4;

constexpr std::uint32_t kFramesFlag = 0x1;
constexpr std::uint32_t kBytesFlag = 0x2;
constexpr std::size_t kEncoderOffset = 120;  // from the Xing tag
constexpr std::size_t kEncoderBytes = 9;

constexpr std::size_t kVbriBytesOffset = 10;
constexpr std::size_t kVbriFramesOffset = 14;
constexpr std::size_t kVbriFieldsEnd = 18;

bool Protected(std::uint32_t header)
{
    return frame_header::DecodeProtected(header) != 0;
}

std::size_t XingOffsetOf(std::uint32_t header)
{
    return XingOffset(frame_header::DecodeVersion(header) == MPEG_1,
                      frame_header::DecodeChannelMode(header) == CHANNEL_SINGLE);
}

// The encoder's name: the printable bytes of the field, up to the first that is not.
std::string EncoderName(const unsigned char* field)
{
    std::string name;
    // The field need not end in a zero byte, so its width bounds the loop as well.
    for (std::size_t i = 0; i < kEncoderBytes && field[i] >= 0x20 && field[i] < 0x7F; ++i)
        name += static_cast<char>(field[i]);
    return name;
}

bool ReadXing(const unsigned char* frame, std::size_t available, std::size_t at, VbrHeader& found)
{
    // The tag and the flags word must both be there; the fields after them may be cut off.
    if (at + kTagBytes + 4 > available)
        return false;
    const unsigned char* tag = frame + at;
    const std::uint32_t word = BigEndian32(tag);
    if (!IsXingWord(word))
        return false;
    found.kind = word == kXingWord ? VbrHeaderKind::Xing : VbrHeaderKind::Info;
    const std::uint32_t flags = BigEndian32(tag + kTagBytes);
    // The fields are packed, so each one's place depends on the flags before it: the byte count
    // lies 12 bytes from the tag where frames are given, 8 where they are not.
    std::size_t field = at + kTagBytes + 4;
    if ((flags & kFramesFlag) != 0) {
        if (field + 4 <= available)
            found.frames = BigEndian32(frame + field);
        // Moves on even where the count was cut off, so that the next field is not read from its
        // place.
        field += 4;
    }
    // A count that is not flagged or does not fit stays -1.
    if ((flags & kBytesFlag) != 0 && field + 4 <= available)
        found.bytes = BigEndian32(frame + field);
    // Counted from the tag whatever the flags say. With the tag at 36, the frame must show 36 +
    // 120 + 9 = 165 bytes.
    if (at + kEncoderOffset + kEncoderBytes <= available)
        found.encoder = EncoderName(tag + kEncoderOffset);
    return true;
}

bool ReadVbri(const unsigned char* frame, std::size_t available, VbrHeader& found)
{
    // Unlike the Xing reader, this one takes all or nothing: 36 + 18 = 54 bytes must be there. The
    // size test comes first because the word is read from inside them.
    if (kVbriOffset + kVbriFieldsEnd > available || BigEndian32(frame + kVbriOffset) != kVbriWord)
        return false;
    found.kind = VbrHeaderKind::Vbri;
    found.bytes = BigEndian32(frame + kVbriOffset + kVbriBytesOffset);
    found.frames = BigEndian32(frame + kVbriOffset + kVbriFramesOffset);
    return true;
}

}  // namespace

const char* NameOf(VbrHeaderKind kind)
{
    switch (kind) {
    case VbrHeaderKind::Xing:
        return "Xing";
    case VbrHeaderKind::Info:
        return "Info";
    case VbrHeaderKind::Vbri:
        return "VBRI";
    case VbrHeaderKind::None:
        break;
    }
    return "";
}

VbrHeader Find(std::uint32_t header, const unsigned char* frame, std::size_t available)
{
    VbrHeader found;
    if (frame_header::DecodeLayer(header) != 3)
        return found;
    const std::size_t at = XingOffsetOf(header);
    // Behind the CRC word first where there is one, then where LAME puts it.
    if (Protected(header) && ReadXing(frame, available, at + kCrcShift, found))
        return found;
    if (ReadXing(frame, available, at, found) || ReadVbri(frame, available, found))
        return found;
    return VbrHeader{};
}

}  // namespace vbr_header
