// SPDX-License-Identifier: MIT
// The CRC of protected frames, against frames whose CRC the test helpers work out bit by
// bit from their own copy of the allocation tables: every layer, the MPEG 1 Layer II
// tables each bitrate and sample rate select, joint stereo's bounds, MPEG 2 and 2.5.

#include <gtest/gtest.h>

#include <cstdio>

#include "FrameCrc.h"
#include "MemoryFileSystem.h"
#include "StreamCheck.h"
#include "StreamFixtures.h"

using namespace fixtures;

namespace {

// Builds frames with a CRC through the fixtures, runs whole streams of them through CheckBytes and
// looks at the verdict, the counts and the text of the problems. One table of cases feeds both the
// test of sound frames and the test of damaged ones, so a new row is covered by both. Crc16 itself
// is compared with a bitwise version over many lengths. The other tests deal with bytes outside
// the CRC's reach, the wording of the message and frames whose CRC cannot be checked.
struct ProtectedCase {
    const char* what;
    Version version;
    int layer;
    int bitrateIndex;
    int sampleRateIndex;
    int channelMode;
    int modeExtension;
};

// clang-format off
const ProtectedCase kCases[] = {
    {"MPEG 1 Layer III stereo",              Version::Mpeg1,  3,  9, 0, 0, 0},
    {"MPEG 1 Layer III mono",                Version::Mpeg1,  3,  5, 1, 3, 0},
    {"MPEG 2 Layer III joint stereo",        Version::Mpeg2,  3,  8, 0, 1, 2},
    {"MPEG 2 Layer III mono",                Version::Mpeg2,  3,  4, 2, 3, 0},
    {"MPEG 2.5 Layer III",                   Version::Mpeg25, 3,  4, 2, 0, 0},
    {"Layer II B.2a: 48 kHz, 96 a channel",  Version::Mpeg1,  2, 10, 1, 0, 0},
    {"Layer II B.2a: 44.1 kHz, 64 a channel",Version::Mpeg1,  2,  8, 0, 2, 0},
    {"Layer II B.2b: 44.1 kHz, 96 a channel",Version::Mpeg1,  2, 10, 0, 0, 0},
    {"Layer II B.2b: 32 kHz mono, 192",      Version::Mpeg1,  2, 10, 2, 3, 0},
    {"Layer II B.2c: 48 kHz mono, 48",       Version::Mpeg1,  2,  2, 1, 3, 0},
    {"Layer II B.2c: 44.1 kHz, 48 a channel",Version::Mpeg1,  2,  4, 0, 0, 0},
    {"Layer II B.2d: 32 kHz mono, 32",       Version::Mpeg1,  2,  1, 2, 3, 0},
    {"Layer II joint stereo, bound 4",       Version::Mpeg1,  2, 11, 0, 1, 0},
    {"Layer II joint stereo, bound 16",      Version::Mpeg1,  2, 11, 1, 1, 3},
    {"Layer II MPEG 2 (B.1)",                Version::Mpeg2,  2,  8, 0, 0, 0},
    {"Layer II MPEG 2 mono",                 Version::Mpeg2,  2,  6, 1, 3, 0},
    {"Layer II MPEG 2 joint stereo",         Version::Mpeg2,  2, 12, 2, 1, 1},
    {"Layer I stereo",                       Version::Mpeg1,  1, 10, 0, 0, 0},
    {"Layer I mono",                         Version::Mpeg1,  1,  6, 1, 3, 0},
    {"Layer I joint stereo, bound 8",        Version::Mpeg1,  1, 12, 2, 1, 1},
    {"Layer I MPEG 2",                       Version::Mpeg2,  1,  9, 0, 0, 0},
};
// clang-format on

FrameFields FieldsOf(const ProtectedCase& c)
{
    FrameFields f;
    f.version = c.version;
    f.layer = c.layer;
    f.bitrateIndex = c.bitrateIndex;
    f.sampleRateIndex = c.sampleRateIndex;
    f.channelMode = c.channelMode;
    f.modeExtension = c.modeExtension;
    f.crc = true;
    return f;
}

std::string Hex(std::uint16_t value)
{
    // Six characters and the final null fit in 8. The digits must look as they do in the checker's
    // message, since the tests search for this text.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

TEST(FrameCrc, TheTableDrivenCrcIsTheBitwiseOne)
{
    Bytes bytes;
    for (int i = 0; i < 64; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 73 + 5));
    // Steps of 7 go from 0 to 511 bits and leave every remainder from 0 to 7 when divided by 8, so
    // lengths that end inside a byte are tested too. The second start value shows that 0xFFFF is
    // not built in.
    for (std::size_t bits = 0; bits <= 64 * 8; bits += 7) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(frame_crc::Crc16(0xFFFF, bytes.data(), bits), BitwiseCrc16(bytes, 0, bits));
        EXPECT_EQ(frame_crc::Crc16(0x1234, bytes.data(), bits),
                  BitwiseCrc16(bytes, 0, bits, 0x1234));
    }
}

TEST(FrameCrc, FramesWithTheRightCrcAreChecked)
{
    for (const ProtectedCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const CheckResult result = CheckBytes(MakeProtectedFrames(FieldsOf(c), 16));
        EXPECT_EQ(result.verdict, CheckVerdict::Ok);
        EXPECT_EQ(result.facts.frames, 16);
        // An Ok verdict alone would not prove a check, because frames whose CRC cannot be worked
        // out pass as well.
        EXPECT_EQ(result.facts.crcFramesChecked, 16);
    }
}

TEST(FrameCrc, AChangedBitThatTheCrcCoversIsFound)
{
    for (const ProtectedCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const FrameFields f = FieldsOf(c);
        const Bytes frame = MakeProtectedFrame(f, 1);
        Bytes damaged = MakeProtectedFrame(f, 7);
        // Bytes 0 to 3 are the header, 4 and 5 the CRC. The change comes after the CRC was worked
        // out, so the stored value no longer fits the bytes.
        damaged.at(6) ^= 0x40;  // the first bit after the CRC word is always covered
        Bytes bytes;
        for (int i = 0; i < 5; ++i)
            Append(bytes, frame);
        Append(bytes, damaged);
        for (int i = 0; i < 5; ++i)
            Append(bytes, frame);
        const CheckResult result = CheckBytes(bytes);
        ASSERT_EQ(result.problems.size(), 1u);
        EXPECT_EQ(result.problems[0].kind, ProblemKind::CrcMismatch);
        EXPECT_EQ(result.problems[0].offset, static_cast<FileOffset>(5 * frame.size()));
        const std::string stored = Hex(static_cast<std::uint16_t>(damaged[4] << 8 | damaged[5]));
        const std::string computed = Hex(ExpectedFrameCrc(damaged));
        EXPECT_NE(
            result.problems[0].text.find("it says " + stored + ", its bytes give " + computed),
            std::string::npos)
            << result.problems[0].text;
        EXPECT_EQ(result.verdict, CheckVerdict::Damaged);
    }
}

TEST(FrameCrc, BytesTheCrcDoesNotCoverAreNotChecked)
{
    FrameFields f;
    f.crc = true;
    Bytes bytes = MakeProtectedFrames(f, 10);
    // Byte 400 of the fourth frame. In an MPEG 1 Layer III frame with two channels the side
    // information ends before byte 38: 4 of header, 2 of CRC and 32 of its own.
    bytes.at(3 * 417 + 400) ^= 0x01;  // main data, past the side information
    EXPECT_EQ(CheckBytes(bytes).verdict, CheckVerdict::Ok);
}

TEST(FrameCrc, TheMessageSaysWhatTheCrcCovers)
{
    FrameFields layer3;
    layer3.crc = true;
    Bytes bytes = MakeProtectedFrames(layer3, 3);
    // Byte 8 of the second frame, inside the side information. That frame takes up bytes 417 to
    // 833, the range handed to ExpectedFrameCrc below.
    bytes.at(417 + 8) ^= 0x01;
    const CheckResult result = CheckBytes(bytes);
    ASSERT_EQ(result.problems.size(), 1u);
    const std::string stored =
        Hex(static_cast<std::uint16_t>(bytes[417 + 4] << 8 | bytes[417 + 5]));
    EXPECT_EQ(result.problems[0].text,
              "the frame at byte 417 fails its CRC check (it says " + stored + ", its bytes give "
                  + Hex(ExpectedFrameCrc(Bytes(bytes.begin() + 417, bytes.begin() + 834)))
                  + "): its header or side information is damaged");
}

// Free-format Layer II has no bitrate in its header to choose the allocation table by,
// so its CRC cannot be checked; it is left alone, not flagged.
TEST(FrameCrc, FreeFormatLayerTwoIsNotChecked)
{
    FrameFields f;
    f.layer = 2;
    f.crc = true;
    f.bitrateIndex = 0;
    Bytes bytes;
    for (int i = 0; i < 20; ++i) {
        Bytes frame = MakeFrameHeader(f);
        // The header gives no length, so the 700 bytes have to be found from the distance between
        // headers; the count of 20 frames shows that they were.
        frame.resize(700, 0);
        frame[4] = 0x12;  // a CRC no one can check
        Append(bytes, frame);
    }
    const CheckResult result = CheckBytes(bytes);
    EXPECT_EQ(result.verdict, CheckVerdict::Ok);
    EXPECT_EQ(result.facts.crcFramesChecked, 0);
    EXPECT_EQ(result.facts.frames, 20);
}
