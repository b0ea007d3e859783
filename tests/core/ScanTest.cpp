// SPDX-License-Identifier: MIT
// The frame walk, on files made from header fields. Most cases run on the in-memory file
// system so each reads like the bytes it checks; the POSIX file system is compared with
// it at the end.

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "ReadBuffer.h"
#include "RecordingFileSystem.h"
#include "RepeatingFileSystem.h"

using namespace fixtures;

namespace {

struct Analysis {
    bool opened;
    CMpegAudioFile record;
};

Analysis AnalyzeBytes(const Bytes& bytes)
{
    MemoryFileSystem fs;
    fs.files["a.mp3"] = bytes;
    Analysis a{false, CMpegAudioFile("")};
    a.opened = a.record.Analyze("a.mp3", fs);
    return a;
}

FrameFields WithBitrateIndex(int index)
{
    FrameFields f;
    f.bitrateIndex = index;
    return f;
}

TEST(SwapBytes, ReversesInPlaceAndIgnoresEmptyInput)
{
    unsigned char four[4] = {1, 2, 3, 4};
    CMpegAudioFile::SwapBytes(four, 4);
    EXPECT_EQ(Bytes(four, four + 4), (Bytes{4, 3, 2, 1}));

    unsigned char three[3] = {1, 2, 3};
    CMpegAudioFile::SwapBytes(three, 3);
    EXPECT_EQ(Bytes(three, three + 3), (Bytes{3, 2, 1}));

    CMpegAudioFile::SwapBytes(nullptr, 4);
    CMpegAudioFile::SwapBytes(four, 0);
    CMpegAudioFile::SwapBytes(four, -4);
    EXPECT_EQ(Bytes(four, four + 4), (Bytes{4, 3, 2, 1}));
}

TEST(FindFrameHeader, SearchesTheStartAndTenThousandPositionsAfterIt)
{
    for (const std::size_t offset :
         {std::size_t{0}, std::size_t{1}, std::size_t{10000}, std::size_t{10001}}) {
        SCOPED_TRACE(offset);
        MemoryFileSystem fs;
        Bytes bytes = Zeros(offset);
        Append(bytes, MakeFrameHeader({}));
        fs.files["f"] = bytes;
        auto file = fs.OpenForAnalysis("f");
        std::uint32_t header = 1;
        const bool found = CMpegAudioFile::FindFrameHeader(*file, header, 0);
        EXPECT_EQ(found, offset <= 10000);
        if (found) {
            EXPECT_EQ(header, 0xFFFB9064u);
            EXPECT_EQ(file->Position(), static_cast<FileOffset>(offset + 4));
        }
    }
}

TEST(FindFrameHeader, SkipsForwardOnlyForAPositiveCount)
{
    MemoryFileSystem fs;
    Bytes bytes = MakeFrameHeader({});  // at 0
    Append(bytes, Zeros(6));
    Append(bytes, MakeFrameHeader(WithBitrateIndex(5)));  // at 10
    fs.files["f"] = bytes;
    auto file = fs.OpenForAnalysis("f");
    std::uint32_t header = 0;
    ASSERT_TRUE(CMpegAudioFile::FindFrameHeader(*file, header, -20));
    EXPECT_EQ(header, 0xFFFB9064u);
    ASSERT_TRUE(CMpegAudioFile::FindFrameHeader(*file, header, 6));
    EXPECT_EQ(header, 0xFFFB5064u);
    EXPECT_FALSE(CMpegAudioFile::FindFrameHeader(*file, header, 0));
}

TEST(Analyze, ConstantBitrateLengthIsTheSumOfFrameDurations)
{
    const struct {
        int frames;
        std::int32_t seconds;
    } cases[] = {{1, 0}, {100, 2}, {1000, 26}, {32000, 833}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const Analysis a = AnalyzeBytes(MakeFrames({}, c.frames));
        ASSERT_TRUE(a.opened);
        EXPECT_EQ(a.record.m_nFrames, static_cast<std::uint32_t>(c.frames));
        EXPECT_EQ(a.record.m_nLength, c.seconds);
        EXPECT_EQ(a.record.m_nBitrate, 128);
        EXPECT_EQ(a.record.m_nSampleRate, 44100);
        EXPECT_EQ(a.record.m_nValidity, VALID_DATA);
        EXPECT_EQ(a.record.m_nVersion, MPEG_1);
        EXPECT_EQ(a.record.m_nLayer, 3);
        EXPECT_EQ(a.record.m_bProtected, 0);
        EXPECT_EQ(a.record.m_nChannelMode, CHANNEL_JOINT_STEREO);
        EXPECT_EQ(a.record.m_bOriginal, 1);
    }
}

TEST(Analyze, FirstFrameFixesVersionLayerAndCrcLastFrameTheRest)
{
    FrameFields first;
    first.crc = true;
    FrameFields last;
    last.version = Version::Mpeg2;  // ignored: the version stays MPEG 1
    last.layer = 2;                 // ignored too
    last.crc = false;
    last.bitrateIndex = 5;     // 64 kbit/s in the MPEG 1 Layer III row
    last.sampleRateIndex = 1;  // 48000 Hz with the fixed version
    last.channelMode = 3;
    last.copyright = true;
    last.original = false;
    last.emphasis = 3;
    Bytes bytes = MakeFrame(first);
    Append(bytes, MakeFrameHeader(last));
    // MPEG 1 Layer III at 64 kbit/s and 48000 Hz: 192 bytes.
    Append(bytes, Zeros(192 - 4));
    const Analysis a = AnalyzeBytes(bytes);
    EXPECT_EQ(a.record.m_nFrames, 2u);
    EXPECT_EQ(a.record.m_nVersion, MPEG_1);
    EXPECT_EQ(a.record.m_nLayer, 3);
    EXPECT_EQ(a.record.m_bProtected, 1);
    EXPECT_EQ(a.record.m_nBitrate, (128 + 64) / 2);
    EXPECT_EQ(a.record.m_nSampleRate, 48000);
    EXPECT_EQ(a.record.m_nChannelMode, CHANNEL_SINGLE);
    EXPECT_EQ(a.record.m_bCopyright, 1);
    EXPECT_EQ(a.record.m_bOriginal, 0);
    EXPECT_EQ(a.record.m_nEmphasis, EMPHASIS_CCITT);
}

TEST(Analyze, OddFirstHeaders)
{
    FrameFields reservedVersion;
    reservedVersion.version = Version::Reserved;
    reservedVersion.crc = true;
    FrameFields noSampleRate;
    noSampleRate.sampleRateIndex = 3;
    noSampleRate.layer = 1;

    const struct {
        const char* what;
        Bytes bytes;
        std::uint32_t frames;
        MpegVersion version;
        std::int32_t layer, isProtected;
    } cases[] = {
        {"empty file", {}, 0, MPEG_RESERVED, 0, 0},
        {"no sync at all", Zeros(20000), 0, MPEG_RESERVED, 0, 0},
        {"reserved version", MakeFrames(reservedVersion, 3), 0, MPEG_RESERVED, 3, 1},
        {"sample-rate index 3", MakeFrames(noSampleRate, 3), 0, MPEG_1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Analysis a = AnalyzeBytes(c.bytes);
        EXPECT_TRUE(a.opened);
        EXPECT_EQ(a.record.m_nFrames, c.frames);
        EXPECT_EQ(a.record.m_nValidity & VALID_DATA, 0);
        EXPECT_EQ(a.record.m_nVersion, c.version);
        EXPECT_EQ(a.record.m_nLayer, c.layer);
        EXPECT_EQ(a.record.m_bProtected, c.isProtected);
        EXPECT_EQ(a.record.m_nSampleRate, 0);
        EXPECT_EQ(a.record.m_nBitrate, 0);
        EXPECT_EQ(a.record.m_nChannelMode, CHANNEL_STEREO);
        EXPECT_EQ(a.record.m_bOriginal, 0);
    }
}

TEST(Analyze, FirstFrameAtOffsetTenThousandIsFoundNotAtTenThousandAndOne)
{
    for (const std::size_t offset : {std::size_t{10000}, std::size_t{10001}}) {
        SCOPED_TRACE(offset);
        Bytes bytes = Zeros(offset);
        Append(bytes, MakeFrames({}, 10));
        EXPECT_EQ(AnalyzeBytes(bytes).record.m_nFrames, offset == 10000 ? 10u : 0u);
    }
}

TEST(Analyze, GapsBetweenFramesUpToTenThousandBytesAreCrossed)
{
    for (const std::size_t gap :
         {std::size_t{1}, std::size_t{9999}, std::size_t{10000}, std::size_t{10001}}) {
        SCOPED_TRACE(gap);
        Bytes bytes = MakeFrames({}, 3);
        Append(bytes, Zeros(gap));
        Append(bytes, MakeFrames({}, 2));
        EXPECT_EQ(AnalyzeBytes(bytes).record.m_nFrames, gap <= 10000 ? 5u : 3u);
    }
}

TEST(Analyze, FreeFormatAndBadBitrateFramesResumeRightBehindTheirHeader)
{
    // Each of these has a length of 4 or less, so the next header follows directly.
    FrameFields layer1Bad;
    layer1Bad.layer = 1;
    layer1Bad.bitrateIndex = 15;
    layer1Bad.padding = true;                              // length 4, duration -0.032 s
    Bytes bytes = MakeFrameHeader(WithBitrateIndex(0));    // free format: no duration
    Append(bytes, MakeFrameHeader(WithBitrateIndex(15)));  // length -3, +0.024 s
    Append(bytes, MakeFrameHeader(layer1Bad));
    Append(bytes, MakeFrames({}, 1000));  // 26.0625 s
    const Analysis a = AnalyzeBytes(bytes);
    EXPECT_EQ(a.record.m_nFrames, 1003u);
    EXPECT_EQ(a.record.m_nLength, 26);
    // Frames of bitrate 0 and -1 count in the divisor only.
    EXPECT_EQ(a.record.m_nBitrate, 128 * 1000 / 1003);
}

TEST(Analyze, TheDurationOfBadBitrateFramesCountsTowardTheLength)
{
    // 50 Layer III frames of index 15: 50 x 0.024 = 1.2 s.
    const Analysis a = AnalyzeBytes(MakeFrames(WithBitrateIndex(15), 50));
    EXPECT_EQ(a.record.m_nFrames, 50u);
    EXPECT_EQ(a.record.m_nLength, 1);
    EXPECT_EQ(a.record.m_nBitrate, 0);
}

TEST(Analyze, LaterSampleRateIndexThreeKeepsThePreviousRate)
{
    FrameFields odd;
    odd.sampleRateIndex = 3;
    Bytes bytes = MakeFrame({});
    Append(bytes, MakeFrameHeader(odd));
    Append(bytes, Zeros(413));  // the frame is measured at 44100 Hz: 417 bytes
    Append(bytes, MakeFrame({}));
    const Analysis a = AnalyzeBytes(bytes);
    EXPECT_EQ(a.record.m_nFrames, 3u);
    EXPECT_EQ(a.record.m_nSampleRate, 44100);
}

TEST(Analyze, ALayerZeroScanCountsFramesWithBitrateZero)
{
    FrameFields layer0;
    layer0.layer = 0;
    layer0.padding = true;  // length 1: the next search starts behind the header
    Bytes bytes = MakeFrameHeader(layer0);
    // Read as layer-0 frames too: length 0, so each search starts behind its header and
    // crosses the 413 zero bytes to the next one. The only syncs are the 11 headers.
    Append(bytes, MakeFrames({}, 10));
    const Analysis a = AnalyzeBytes(bytes);
    EXPECT_EQ(a.record.m_nLayer, 0);
    EXPECT_EQ(a.record.m_nFrames, 11u);
    EXPECT_EQ(a.record.m_nBitrate, 0);
    EXPECT_EQ(a.record.m_nLength, 0);
    EXPECT_EQ(a.record.m_nValidity, VALID_DATA);
}

TEST(Analyze, TheWalkEndsWhereTheFileEnds)
{
    Bytes midFrame = MakeFrames({}, 5);
    midFrame.resize(midFrame.size() - 200);
    EXPECT_EQ(AnalyzeBytes(midFrame).record.m_nFrames, 5u);

    Bytes trailingSync = MakeFrames({}, 5);
    Append(trailingSync, Bytes{0xFF, 0xE0});
    EXPECT_EQ(AnalyzeBytes(trailingSync).record.m_nFrames, 5u);

    Bytes tagged = MakeFrames({}, 5);
    Append(tagged, MakeId3v1Tag({}));
    const Analysis a = AnalyzeBytes(tagged);
    EXPECT_EQ(a.record.m_nFrames, 5u);
    EXPECT_EQ(a.record.m_nValidity, VALID_DATA | VALID_TAG);
}

TEST(Analyze, ALeadingId3v2TagIsSkipped)
{
    // A picture frame whose JPEG data holds FF E0, as a cover does, and a text frame
    // with a UTF-16 byte-order mark (FF FE): both pass the sync test.
    Bytes body = {'A', 'P', 'I', 'C', 0,   0, 0, 20, 0,    0,    0,    'i',  'm', 'a',  'g', 'e',
                  '/', 'j', 'p', 'e', 'g', 0, 3, 0,  0xFF, 0xD8, 0xFF, 0xE0, 0,   0x10, 'J', 'F'};
    Append(body, Bytes{'T', 'I', 'T', '2', 0, 0, 0, 5, 0, 0, 1, 0xFF, 0xFE, 'a', 0});
    Append(body, Zeros(100));  // padding

    FrameFields mono;
    mono.channelMode = 3;
    for (const bool footer : {false, true}) {
        SCOPED_TRACE(footer);
        Bytes bytes = MakeId3v2Tag(body, footer);
        Append(bytes, MakeFrames(mono, 40));
        const Analysis a = AnalyzeBytes(bytes);
        EXPECT_EQ(a.record.m_nFrames, 40u);
        EXPECT_EQ(a.record.m_nVersion, MPEG_1);
        EXPECT_EQ(a.record.m_nLayer, 3);
        EXPECT_EQ(a.record.m_nBitrate, 128);
        EXPECT_EQ(a.record.m_nLength, 1);
        EXPECT_EQ(a.record.m_nChannelMode, CHANNEL_SINGLE);
    }
}

TEST(Analyze, TheSearchBehindAnId3v2TagHasTheSameLimit)
{
    // The limit counts from the end of the tag, its footer included. The footer's ten
    // bytes hold nothing that passes the sync test, so only the limit shows where the
    // search began: one that began on the footer would miss the frame at 10000.
    for (const bool footer : {false, true}) {
        const Bytes tag = MakeId3v2Tag(Zeros(50000), footer);
        for (const std::size_t gap : {std::size_t{10000}, std::size_t{10001}}) {
            SCOPED_TRACE(testing::Message() << "footer " << footer << ", gap " << gap);
            Bytes bytes = tag;
            Append(bytes, Zeros(gap));
            Append(bytes, MakeFrames({}, 4));
            EXPECT_EQ(AnalyzeBytes(bytes).record.m_nFrames, gap == 10000 ? 4u : 0u);
        }
    }
}

TEST(Analyze, WhatIsNotAnId3v2HeaderIsSearchedFromTheStart)
{
    const struct {
        const char* what;
        Bytes start;
    } cases[] = {
        {"lower-case id3", {'i', 'd', '3', 3, 0, 0, 0, 0, 0, 10}},
        {"version byte FF", {'I', 'D', '3', 0xFF, 0, 0, 0, 0, 0, 10}},
        {"size byte with the top bit", {'I', 'D', '3', 3, 0, 0, 0, 0, 0x80, 10}},
        {"shorter than a header", {'I', 'D', '3', 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.start;
        Append(bytes, MakeFrames({}, 3));
        EXPECT_EQ(AnalyzeBytes(bytes).record.m_nFrames, 3u);
    }
}

TEST(Analyze, AnId3v2SizeBeyondTheEndLeavesNoFrames)
{
    Bytes bytes = {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    Append(bytes, MakeFrames({}, 3));
    const Analysis a = AnalyzeBytes(bytes);
    EXPECT_TRUE(a.opened);
    EXPECT_EQ(a.record.m_nFrames, 0u);
}

TEST(Analyze, AFileThatCannotBeOpenedLeavesTheRecordReset)
{
    MemoryFileSystem memory;
    memory.files["a.mp3"] = MakeFrames({}, 3);
    RecordingFileSystem fs(memory);
    CMpegAudioFile f("");
    ASSERT_TRUE(f.Analyze("a.mp3", fs));
    EXPECT_FALSE(f.Analyze("missing.mp3", fs));
    EXPECT_EQ(f.GetFileName(), "");
    EXPECT_EQ(f.m_nFrames, 0u);
    EXPECT_EQ(f.m_nGenre, 255);
    EXPECT_EQ(fs.calls.closes, 1);
    EXPECT_EQ(fs.LastError(), FileError::NotFound);
}

TEST(Analyze, ClosesTheFileOnceAfterEveryAnalysis)
{
    MemoryFileSystem memory;
    memory.files["a.mp3"] = MakeFrames({}, 3);
    memory.files["b.mp3"] = {};
    RecordingFileSystem fs(memory);
    CMpegAudioFile f("");
    EXPECT_TRUE(f.Analyze("a.mp3", fs));
    EXPECT_TRUE(f.Analyze("b.mp3", fs));  // empty: opened, no frames
    EXPECT_EQ(fs.calls.opens, 2);
    EXPECT_EQ(fs.calls.closes, 2);
}

TEST(Analyze, TheBitrateSumDoesNotOverflow)
{
    // 5 million MPEG 1 Layer I frames at 448 kbit/s and 48000 Hz (448 bytes each): a
    // bitrate sum of 2.24e9, past what 32 bits hold. The average must stay 448.
    FrameFields f;
    f.layer = 1;
    f.bitrateIndex = 14;
    f.sampleRateIndex = 1;
    const Bytes frame = MakeFrame(f);
    ASSERT_EQ(frame.size(), 448u);
    const std::int64_t frames = 5000000;
    RepeatingFileSystem fs(frame, frames * 448);
    CMpegAudioFile record("");
    ASSERT_TRUE(record.Analyze("big.mp3", fs));
    EXPECT_EQ(record.m_nFrames, static_cast<std::uint32_t>(frames));
    EXPECT_EQ(record.m_nBitrate, 448);
    EXPECT_EQ(record.m_nLength, 40000);  // 5e6 frames of 8 ms
}

// Past 2^32 frames (a hostile file of 16 GiB or more) the record's 32-bit count is held
// at its largest value, while the walk counts on in 64 bits: the average bitrate comes
// from the true count, and a count that wrapped would show 65 frames and an average of
// hundreds of millions of kbit/s. Each frame here is a free-format header alone (bitrate
// index 0: the walk resumes right behind it, and it adds nothing to the sum), except one
// in every 64, which is a 448 kbit/s Layer I frame of 448 bytes. The file ends with one
// free-format header more, so that the true count (2^32 + 65) puts the average just
// under 7 kbit/s, where the held one would put it just over. The repeating file shows
// long stretches at once, as a buffered file does, so the walk counts the frames in its
// fast loop.
TEST(Analyze, TheFrameCountIsHeldAt32BitsAndTheAverageUsesTheTrueCount)
{
#ifdef QUORVANE_SANITIZED_BUILD
    GTEST_SKIP() << "2^32 frames take too long under the sanitizers; the optimised build runs this";
#endif
    FrameFields freeFormat;
    freeFormat.layer = 1;
    freeFormat.bitrateIndex = 0;
    freeFormat.sampleRateIndex = 1;
    FrameFields loud = freeFormat;
    loud.bitrateIndex = 14;
    Bytes unit;
    for (int i = 0; i < 63; ++i)
        Append(unit, MakeFrameHeader(freeFormat));
    const Bytes loudFrame = MakeFrame(loud);
    ASSERT_EQ(loudFrame.size(), 448u);
    Append(unit, loudFrame);
    const std::int64_t units = (std::int64_t{1} << 32) / 64 + 1;  // 2^32 + 64 frames
    RepeatingFileSystem fs(unit, units * static_cast<std::int64_t>(unit.size()) + 4);

    CMpegAudioFile record("");
    ASSERT_TRUE(record.Analyze("huge.mp3", fs));

    EXPECT_EQ(record.m_nFrames, 4294967295u);
    // 448 * (2^26 + 1) kbit/s over 2^32 + 65 frames; over 2^32 - 1 it would be 7.
    EXPECT_EQ(record.m_nBitrate, 6);
    EXPECT_EQ(record.m_nLength, 536870);  // 2^26 + 1 frames of 8 ms
    EXPECT_EQ(record.m_nValidity, VALID_DATA);
}

TEST(Analyze, ThePosixFileSystemGivesTheSameResultAsTheFake)
{
    Bytes bytes = MakeId3v2Tag(Zeros(300));
    Append(bytes, Zeros(77));
    FrameFields f;
    for (int i = 0; i < 300; ++i) {
        f.bitrateIndex = 1 + i % 14;
        f.padding = i % 3 == 0;
        Append(bytes, MakeFrame(f));
        if (i % 50 == 0)
            Append(bytes, Zeros(static_cast<std::size_t>(i) * 37));
    }
    Append(bytes, MakeId3v1Tag({"t", "a", "b", "1999", "c", 4, 7}));

    TempDir dir;
    const std::string path = dir.Write("a.mp3", bytes);
    CMpegAudioFile onDisk("");
    ASSERT_TRUE(onDisk.Analyze(path));

    MemoryFileSystem fs;
    fs.files[path] = bytes;
    CMpegAudioFile inMemory("");
    ASSERT_TRUE(inMemory.Analyze(path, fs));

    EXPECT_EQ(onDisk.m_nFrames, 300u);
    EXPECT_EQ(onDisk.m_nFrames, inMemory.m_nFrames);
    EXPECT_EQ(onDisk.m_nBitrate, inMemory.m_nBitrate);
    EXPECT_EQ(onDisk.m_nLength, inMemory.m_nLength);
    EXPECT_EQ(onDisk.m_nValidity, inMemory.m_nValidity);
    EXPECT_EQ(onDisk.GetComment(), inMemory.GetComment());
    EXPECT_EQ(onDisk.m_nTrack, 4);
    EXPECT_EQ(onDisk.m_nGenre, 7);
}

}  // namespace

namespace {

// Frames of every bitrate, with and without padding, and now and then a free-format or
// bad-bitrate header, which resumes the walk right behind it.
void AppendMixedFrames(Bytes& bytes, int count)
{
    FrameFields f;
    for (int i = 0; i < count; ++i) {
        f.bitrateIndex = 1 + i % 14;
        f.padding = i % 3 == 0;
        Append(bytes, MakeFrame(f));
        if (i % 9 == 4)
            Append(bytes, MakeFrameHeader(WithBitrateIndex(i % 2 == 0 ? 0 : 15)));
    }
}

void AppendConstantFramesUpTo(Bytes& bytes, std::size_t end)
{
    while (bytes.size() < end)
        Append(bytes, MakeFrame({}));
}

// Over two read buffers, what the walk meets, placed where the buffers end: mixed frames
// across the end of the first; across the end of the second a gap of 9000 bytes that
// the search crosses, then FF bytes without a sync, a header without a sample rate
// (the frame counts with the rate before) and an ID3v1 tag at the end.
Bytes EverythingTheWalkMeets()
{
    const std::size_t buffer = ReadBuffer::kSize;
    Bytes bytes;
    AppendConstantFramesUpTo(bytes, buffer - 3000);
    AppendMixedFrames(bytes, 20);
    AppendConstantFramesUpTo(bytes, 2 * buffer - 3000);
    Append(bytes, Zeros(9000));
    Append(bytes, Bytes{0xFF, 0x00, 0xFF, 0x1F, 0xFF, 0xFF, 0x7F, 0x00});
    AppendMixedFrames(bytes, 10);
    FrameFields noRate;
    noRate.sampleRateIndex = 3;
    Append(bytes, MakeFrameHeader(noRate));
    Append(bytes, Zeros(413));
    AppendMixedFrames(bytes, 10);
    Append(bytes, MakeId3v1Tag({"t", "a", "b", "1999", "c", 4, 7}));
    return bytes;
}

void ExpectSameAnalysis(const CMpegAudioFile& expected, const CMpegAudioFile& actual)
{
    EXPECT_EQ(expected.m_nValidity, actual.m_nValidity);
    EXPECT_EQ(expected.m_nFrames, actual.m_nFrames);
    EXPECT_EQ(expected.m_nLength, actual.m_nLength);
    EXPECT_EQ(expected.m_nVersion, actual.m_nVersion);
    EXPECT_EQ(expected.m_nLayer, actual.m_nLayer);
    EXPECT_EQ(expected.m_bProtected, actual.m_bProtected);
    EXPECT_EQ(expected.m_nBitrate, actual.m_nBitrate);
    EXPECT_EQ(expected.m_nSampleRate, actual.m_nSampleRate);
    EXPECT_EQ(expected.m_nChannelMode, actual.m_nChannelMode);
    EXPECT_EQ(expected.m_nEmphasis, actual.m_nEmphasis);
    EXPECT_EQ(expected.m_bCopyright, actual.m_bCopyright);
    EXPECT_EQ(expected.m_bOriginal, actual.m_bOriginal);
    EXPECT_EQ(expected.m_nTrack, actual.m_nTrack);
}

TEST(Analyze, HeadersAtEveryPlaceAgainstTheReadBufferGiveTheSameResult)
{
    // Shifted by 0 to 420 bytes, the headers, the gap and the search meet the ends of
    // the read buffers at every alignment. The walk over the shown buffer, the walk that
    // reads each header through the interface, and the walk over the fake's whole file
    // must agree on every shift.
    const Bytes stream = EverythingTheWalkMeets();
    ASSERT_GT(stream.size(), 2 * ReadBuffer::kSize);
    TempDir dir;
    NativeFileSystem native;
    // Views made of reads and seeks back, as a handle that holds nothing gives them.
    fixtures::RecordingFileSystem readOnly(native);
    std::uint32_t previousFrames = 0;
    for (std::size_t shift = 0; shift <= 420; ++shift) {
        SCOPED_TRACE(shift);
        Bytes bytes = Zeros(shift);
        Append(bytes, stream);
        const std::string path = dir.Write("a.mp3", bytes);

        CMpegAudioFile shown("");
        ASSERT_TRUE(shown.Analyze(path, native));
        CMpegAudioFile read("");
        ASSERT_TRUE(read.Analyze(path, readOnly));
        ExpectSameAnalysis(read, shown);
        const Analysis inMemory = AnalyzeBytes(bytes);
        ExpectSameAnalysis(read, inMemory.record);

        if (shift > 0) {
            EXPECT_EQ(shown.m_nFrames, previousFrames);
        }
        previousFrames = shown.m_nFrames;
        if (HasFailure())
            break;
    }
    EXPECT_GT(previousFrames, 1200u);
}

}  // namespace
