// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "FrameHeader.h"

using namespace frame_header;

namespace {

// Checks the functions that turn a 32-bit MPEG audio frame header into version, layer, rates,
// length and duration. A header word has its first byte in the top bits, which is how the
// fixtures' bytes are packed here. Decoded codes go to the lookup tables, and the values from
// there go to FrameLength; the tests take these steps one at a time, and the last one runs the
// chain as a whole. Odd inputs have exact expected results too, so a change in rounding or in a
// marker value shows.
std::uint32_t Word(const fixtures::Bytes& b)
{
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

TEST(FrameHeader, DecodesTheCommonMpeg1Layer3Header)
{
    // FB holds version code 3, layer code 1 and a set protection bit; 90 holds bitrate index 9,
    // sample rate index 0 and no padding; 64 holds channel mode 1 and the original bit.
    const std::uint32_t w = 0xFFFB9064;  // FF FB 90 64
    EXPECT_TRUE(HasFrameSync(w));
    EXPECT_EQ(DecodeVersion(w), MPEG_1);
    EXPECT_EQ(DecodeLayer(w), 3);
    EXPECT_EQ(DecodeProtected(w), 0);
    EXPECT_EQ(BitrateIndex(w), 9);
    EXPECT_EQ(SampleRateIndex(w), 0);
    EXPECT_EQ(PaddingBit(w), 0);
    EXPECT_EQ(DecodeChannelMode(w), CHANNEL_JOINT_STEREO);
    EXPECT_EQ(CopyrightBit(w), 0);
    EXPECT_EQ(OriginalBit(w), 1);
    EXPECT_EQ(DecodeEmphasis(w), EMPHASIS_NONE);
    EXPECT_EQ(Word(fixtures::MakeFrameHeader({})), w);

    EXPECT_EQ(DecodeProtected(0xFFFA9064), 1);  // cleared protection bit: a CRC follows
    // One of the eleven sync bits is cleared and all the other bits are set; the next word has the
    // sync bits alone.
    EXPECT_FALSE(HasFrameSync(0xFFDFFFFF));
    EXPECT_TRUE(HasFrameSync(0xFFE00000));
}

TEST(FrameHeader, DecodesEveryVersionLayerAndFlagCode)
{
    const struct {
        std::uint32_t codeBits;
        MpegVersion version;
    } versions[] = {
        {0u << 19, MPEG_25}, {1u << 19, MPEG_RESERVED}, {2u << 19, MPEG_2}, {3u << 19, MPEG_1}};
    for (const auto& v : versions)
        EXPECT_EQ(DecodeVersion(0xFFE00000u | v.codeBits), v.version);

    // Apart from the reserved code 0, the layer is 4 minus the code.
    const std::int32_t layers[4] = {0, 3, 2, 1};
    for (std::uint32_t code = 0; code < 4; ++code)
        EXPECT_EQ(DecodeLayer(0xFFE00000u | code << 17), layers[code]);

    // The enumerators follow the header codes, so the casts hold as long as their values are kept.
    for (std::uint32_t code = 0; code < 4; ++code) {
        EXPECT_EQ(DecodeChannelMode(0xFFE00000u | code << 6), static_cast<ChannelMode>(code));
        EXPECT_EQ(DecodeEmphasis(0xFFE00000u | code), static_cast<Emphasis>(code));
    }
    EXPECT_EQ(CopyrightBit(0xFFE00008u), 1);
    EXPECT_EQ(OriginalBit(0xFFE00004u), 1);
    EXPECT_EQ(PaddingBit(0xFFE00200u), 1);
}

TEST(FrameHeader, BitrateTables)
{
    // 0 stands for free format and for a layer without a table, -1 for index 15, so a bad index
    // can be told from free format.
    const struct {
        MpegVersion version;
        std::int32_t layer;
        int index;
        std::int32_t kbps;
    } cases[] = {
        {MPEG_1, 1, 14, 448},
        {MPEG_1, 2, 14, 384},
        {MPEG_1, 3, 14, 320},
        {MPEG_1, 1, 1, 32},
        {MPEG_1, 2, 2, 48},
        {MPEG_1, 3, 2, 40},
        {MPEG_1, 3, 9, 128},
        {MPEG_2, 1, 9, 144},
        {MPEG_2, 3, 9, 80},
        {MPEG_2, 2, 9, 80},
        {MPEG_25, 3, 1, 8},
        {MPEG_25, 1, 14, 256},
        // the reserved version takes the low-sampling-frequency rows too
        {MPEG_RESERVED, 1, 9, 144},
        {MPEG_RESERVED, 3, 14, 160},
        // free format and the bad index, in every table
        {MPEG_1, 1, 0, 0},
        {MPEG_1, 3, 15, -1},
        {MPEG_2, 1, 15, -1},
        {MPEG_25, 2, 0, 0},
        // layer 0 has no table
        {MPEG_1, 0, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " L" << c.layer << " #" << c.index);
        EXPECT_EQ(LookUpBitrate(c.version, c.layer, c.index), c.kbps);
    }
}

TEST(FrameHeader, SampleRateTable)
{
    EXPECT_EQ(LookUpSampleRate(MPEG_1, 0), 44100);
    EXPECT_EQ(LookUpSampleRate(MPEG_1, 1), 48000);
    EXPECT_EQ(LookUpSampleRate(MPEG_1, 2), 32000);
    EXPECT_EQ(LookUpSampleRate(MPEG_2, 0), 22050);
    EXPECT_EQ(LookUpSampleRate(MPEG_2, 2), 16000);
    EXPECT_EQ(LookUpSampleRate(MPEG_25, 1), 12000);
    EXPECT_EQ(LookUpSampleRate(MPEG_25, 2), 8000);
    // An unusable rate is 0 here, not -1 as for a bitrate.
    for (MpegVersion v : {MPEG_1, MPEG_2, MPEG_25})
        EXPECT_EQ(LookUpSampleRate(v, 3), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LookUpSampleRate(MPEG_RESERVED, i), 0);
}

TEST(FrameHeader, FrameLengthsTruncateTowardZero)
{
    const struct {
        const char* what;
        MpegVersion version;
        std::int32_t layer, bitrate, rate, padding, length;
    } cases[] = {
        {"FF FB 90 64", MPEG_1, 3, 128, 44100, 0, 417},
        {"FF FB 90 64 padded", MPEG_1, 3, 128, 44100, 1, 418},
        {"MPEG 1 Layer II", MPEG_1, 2, 384, 48000, 0, 1152},
        {"MPEG 1 Layer I", MPEG_1, 1, 32, 44100, 1, 36},
        {"MPEG 2 Layer III: 576 samples", MPEG_2, 3, 64, 22050, 0, 208},
        {"MPEG 2.5 Layer III", MPEG_25, 3, 8, 8000, 1, 73},
        {"MPEG 2 Layer II: 1152 samples", MPEG_2, 2, 64, 22050, 0, 417},
        {"layer 0 uses the 1152 formula", MPEG_1, 0, 128, 44100, 0, 417},
        {"free format", MPEG_1, 3, 0, 44100, 1, 1},
        {"free format Layer I", MPEG_1, 1, 0, 44100, 1, 4},
        {"bad index Layer III", MPEG_1, 3, -1, 44100, 0, -3},
        {"bad index Layer I above 12000 Hz", MPEG_1, 1, -1, 44100, 1, 4},
        {"bad index Layer I at 12000 Hz", MPEG_25, 1, -1, 12000, 0, -4},
        {"bad index Layer I at 8000 Hz, padded", MPEG_25, 1, -1, 8000, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FrameLength(c.version, c.layer, c.bitrate, c.rate, c.padding), c.length);
    }
}

TEST(FrameHeader, FrameDurations)
{
    // The time is length * 8 / (bitrate * 1000): 417 * 8 / 128000 is 0.0260625 seconds. With a
    // bitrate of -1 the sign flips, so a negative length gives a positive time.
    EXPECT_DOUBLE_EQ(FrameDuration(417, 128), 0.0260625);
    EXPECT_DOUBLE_EQ(FrameDuration(-3, -1), 0.024);
    EXPECT_DOUBLE_EQ(FrameDuration(4, -1), -0.032);
}

TEST(FrameHeader, FixtureFramesHaveTheLengthTheCoreComputes)
{
    using fixtures::FrameFields;
    using fixtures::Version;
    const FrameFields cases[] = {
        {},
        {Version::Mpeg1, 2, false, 14, 1},
        {Version::Mpeg1, 1, true, 3, 2, true},
        {Version::Mpeg2, 3, false, 8, 0},
        {Version::Mpeg25, 3, false, 1, 2, true},
        {Version::Mpeg2, 1, false, 9, 1},
    };
    for (const FrameFields& f : cases) {
        // Version and layer are decoded first because together they choose the bitrate table. For
        // the default header this leads to 128 kbit/s at 44100 Hz and so to 417 bytes.
        const std::uint32_t w = Word(fixtures::MakeFrameHeader(f));
        const MpegVersion v = DecodeVersion(w);
        const std::int32_t layer = DecodeLayer(w);
        const std::int32_t br = LookUpBitrate(v, layer, BitrateIndex(w));
        EXPECT_EQ(FrameLength(v, layer, br, LookUpSampleRate(v, SampleRateIndex(w)), PaddingBit(w)),
                  fixtures::StandardFrameLength(f));
    }
}

}  // namespace
