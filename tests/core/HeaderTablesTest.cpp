// SPDX-License-Identifier: MIT
// Every cell of the header tables, and the frame length and duration of every header
// the walk can measure, against copies kept apart from the core: the bitrate rows of
// the test fixtures, the sample-rate table below, and frame lengths worked out from the
// samples a frame carries. A one-value slip in any cell fails one of these loops.

#include <gtest/gtest.h>

#include <cstdint>

#include "Fixtures.h"
#include "FrameHeader.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"

using namespace frame_header;
using fixtures::Bytes;
using fixtures::FrameFields;
using fixtures::Version;

namespace {

constexpr Version kVersions[] = {Version::Mpeg1, Version::Mpeg2, Version::Mpeg25,
                                 Version::Reserved};

const char* NameOf(Version v)
{
    switch (v) {
    case Version::Mpeg1:
        return "MPEG 1";
    case Version::Mpeg2:
        return "MPEG 2";
    case Version::Mpeg25:
        return "MPEG 2.5";
    case Version::Reserved:
        return "reserved version";
    }
    return "?";
}

std::uint32_t WordOf(const FrameFields& f)
{
    const Bytes b = fixtures::MakeFrameHeader(f);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

testing::Message Describe(const FrameFields& f)
{
    return testing::Message() << NameOf(f.version) << ", layer " << f.layer << ", bitrate index "
                              << f.bitrateIndex << ", rate index " << f.sampleRateIndex
                              << (f.padding ? ", padded" : "");
}

// The bitrate the walk works with, in kbit/s: the fixtures' copy of the standard rows
// for the indices 1 to 14, 0 for free format, -1 for the forbidden index 15, and 0 for
// the reserved layer, which has no row.
int ExpectedBitrate(const FrameFields& f)
{
    if (f.layer == 0 || f.bitrateIndex == 0)
        return 0;
    if (f.bitrateIndex == 15)
        return -1;
    return fixtures::StandardBitrate(f);
}

// Sample rates in Hz by header version and rate index; 0 where there is none (index 3,
// and every index of the reserved version).
int ExpectedSampleRate(const FrameFields& f)
{
    static const struct {
        Version version;
        int hz[4];
    } kRates[] = {
        {Version::Mpeg1, {44100, 48000, 32000, 0}},
        {Version::Mpeg2, {22050, 24000, 16000, 0}},
        {Version::Mpeg25, {11025, 12000, 8000, 0}},
        {Version::Reserved, {0, 0, 0, 0}},
    };
    for (const auto& row : kRates) {
        if (row.version == f.version)
            return row.hz[f.sampleRateIndex];
    }
    return 0;
}

// A frame holds 384 samples in Layer I, 1152 in Layer II and in MPEG 1 Layer III, and
// 576 in Layer III of MPEG 2 and 2.5; the reserved layer is measured like Layer II. At
// `bitrate` kbit/s and `rate` Hz those samples take samples x bitrate x 1000 / 8 / rate
// bytes, counted in whole slots (4 bytes in Layer I, else 1), plus the padding slot.
// Integer division truncates toward zero, as in the walk, which is what makes the
// lengths of index 15 small or negative.
int ExpectedFrameLength(const FrameFields& f)
{
    const bool mpeg1 = f.version == Version::Mpeg1;
    const int samples = f.layer == 1 ? 384 : (f.layer == 3 && !mpeg1) ? 576 : 1152;
    const int slotBytes = f.layer == 1 ? 4 : 1;
    const long long bytesTimesRate = 1000LL * ExpectedBitrate(f) * samples / 8;
    const long long slots = bytesTimesRate / slotBytes / ExpectedSampleRate(f);
    return static_cast<int>((slots + (f.padding ? 1 : 0)) * slotBytes);
}

TEST(HeaderTables, EveryBitrateCell)
{
    for (const Version version : kVersions) {
        for (int layer = 0; layer <= 3; ++layer) {
            for (int index = 0; index < 16; ++index) {
                FrameFields f;
                f.version = version;
                f.layer = layer;
                f.bitrateIndex = index;
                SCOPED_TRACE(Describe(f));
                const std::uint32_t w = WordOf(f);
                EXPECT_EQ(LookUpBitrate(DecodeVersion(w), DecodeLayer(w), BitrateIndex(w)),
                          ExpectedBitrate(f));
            }
        }
    }
}

TEST(HeaderTables, EverySampleRateCell)
{
    for (const Version version : kVersions) {
        for (int index = 0; index < 4; ++index) {
            FrameFields f;
            f.version = version;
            f.sampleRateIndex = index;
            SCOPED_TRACE(Describe(f));
            const std::uint32_t w = WordOf(f);
            EXPECT_EQ(LookUpSampleRate(DecodeVersion(w), SampleRateIndex(w)),
                      ExpectedSampleRate(f));
        }
    }
}

// Calls `check` with every header that has a sample rate, from layer `firstLayer` and
// bitrate index `firstIndex` to `lastIndex`, each under a trace naming its fields.
template <typename Check>
void ForEveryMeasurableHeader(int firstLayer, int firstIndex, int lastIndex, Check check)
{
    for (const Version version : {Version::Mpeg1, Version::Mpeg2, Version::Mpeg25}) {
        for (int layer = firstLayer; layer <= 3; ++layer) {
            for (int bitrateIndex = firstIndex; bitrateIndex <= lastIndex; ++bitrateIndex) {
                for (int rateIndex = 0; rateIndex < 3; ++rateIndex) {
                    for (const bool padding : {false, true}) {
                        const FrameFields f{version,      layer,     false,
                                            bitrateIndex, rateIndex, padding};
                        SCOPED_TRACE(Describe(f));
                        check(f);
                    }
                }
            }
        }
    }
}

// Decoded and measured as the walk does it.
TEST(HeaderTables, FrameLengthAndDurationOfEveryMeasurableHeader)
{
    ForEveryMeasurableHeader(0, 0, 15, [](const FrameFields& f) {
        const std::uint32_t w = WordOf(f);
        const MpegVersion v = DecodeVersion(w);
        const std::int32_t layer = DecodeLayer(w);
        const std::int32_t br = layer > 0 ? LookUpBitrate(v, layer, BitrateIndex(w)) : 0;
        const std::int32_t sr = LookUpSampleRate(v, SampleRateIndex(w));
        ASSERT_GT(sr, 0);
        const std::int32_t length = FrameLength(v, layer, br, sr, PaddingBit(w));
        EXPECT_EQ(length, ExpectedFrameLength(f));

        const int expectedBitrate = ExpectedBitrate(f);
        if (expectedBitrate != 0) {
            // The frame's bytes at the bitrate's bytes per second.
            EXPECT_DOUBLE_EQ(FrameDuration(length, br),
                             ExpectedFrameLength(f) / (expectedBitrate * 125.0));
        }
    });
}

// The same headers through the whole walk. The frames' bodies are 0xFF bytes, which
// pass the sync test anywhere, so a jump that lands a byte too early or too late counts
// a frame too many and the count shows it. Free format and index 15 (lengths of 4 or
// less) and the reserved layer are left to the loop above: the walk resumes right
// behind such headers whatever their length says.
TEST(HeaderTables, TheWalkCountsEveryMeasurableFrameOnce)
{
    constexpr int kFrames = 3;
    ForEveryMeasurableHeader(1, 1, 14, [](const FrameFields& f) {
        Bytes frame = fixtures::MakeFrameHeader(f);
        frame.resize(static_cast<std::size_t>(ExpectedFrameLength(f)), 0xFF);
        fixtures::MemoryFileSystem fs;
        for (int i = 0; i < kFrames; ++i)
            fixtures::Append(fs.files["a.mp3"], frame);

        CMpegAudioFile record("");
        ASSERT_TRUE(record.Analyze("a.mp3", fs));
        EXPECT_EQ(record.m_nFrames, static_cast<std::uint32_t>(kFrames));
        EXPECT_EQ(record.m_nBitrate, ExpectedBitrate(f));
        EXPECT_EQ(record.m_nSampleRate, ExpectedSampleRate(f));
    });
}

}  // namespace
