// SPDX-License-Identifier: MIT
// The stream check on files made from frames and tags: each kind of problem at the
// offset where it lies, and every sound but odd file (tags of every kind, header frames,
// free format, the other versions and layers) without any.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "StreamCheck.h"
#include "StreamFixtures.h"

using namespace fixtures;

namespace {

// The size follows from the frame formula: 144 * 128000 / 44100 is 417.96, rounded down to 417 for
// a frame without padding. Nearly every expected offset below is a multiple of it, so a change to
// the default FrameFields breaks those offsets and the byte numbers spelled out in the expected
// texts.
constexpr FileOffset kFrame = 417;  // FrameFields{}: MPEG 1 Layer III, 128 kbit/s, 44100 Hz

using Found = std::vector<std::pair<ProblemKind, FileOffset>>;

// Keeps the order of result.problems, so comparing the returned list with an expected one also
// fails on a surplus problem, a missing one or two in the wrong order. The texts are left out and
// are tested separately.
Found KindsAndOffsets(const CheckResult& result)
{
    Found found;
    for (const CheckProblem& p : result.problems)
        found.emplace_back(p.kind, p.offset);
    return found;
}

// Puts the count first so that the common case, default frames, needs only a number; MakeFrames
// takes the two the other way round.
Bytes Frames(int count, FrameFields f = {})
{
    return MakeFrames(f, count);
}

// Works on its own copy, so a caller can cut the same bytes several times. The size must not
// exceed the present length, because resize would then append zeros instead of cutting. Cut(ten,
// 10 * kFrame - 200) keeps 3970 bytes: nine whole frames (3753) and 217 bytes of the tenth.
Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The result is 128 bytes long, the fixed size of an ID3v1 tag; expected texts and byte counts
// below rely on that number.
Bytes Id3v1()
{
    TagFields tag;
    tag.title = "Title";
    tag.artist = "Artist";
    return MakeId3v1Tag(tag);
}

// Comes to 60 bytes: 10 for the tag header, 18 for the text frame (10 of header, one encoding
// byte, seven letters) and 32 of padding. The gap text with 188 bytes depends on this sum, so
// changing the title or the padding changes that text too.
Bytes SmallId3v2()
{
    return MakeId3v2TagOf(3, Concat({MakeId3v2TextFrame(3, "TIT2", "A title"), Zeros(32)}));
}

// One made-up file and the exact problems it must give. An empty `expected` is a claim too: the
// check must find nothing.
struct KindCase {
    const char* what;
    Bytes bytes;
    Found expected;
};

// Holds every case to one verdict, so files of different verdicts need separate calls. The whole
// problem list is compared, not just the first entry. A failed ASSERT_TRUE returns from this
// helper only: the cases behind it are skipped, but the calling test goes on.
void ExpectCases(const std::vector<KindCase>& cases, CheckVerdict verdict)
{
    for (const KindCase& c : cases) {
        // Adds the case's name to each failure message, since all cases share the same line
        // numbers.
        SCOPED_TRACE(c.what);
        const CheckResult result = CheckBytes(c.bytes);
        ASSERT_TRUE(result.opened);
        EXPECT_EQ(KindsAndOffsets(result), c.expected) << ProblemLines(result);
        EXPECT_EQ(result.verdict, verdict) << ProblemLines(result);
    }
}

}  // namespace

TEST(StreamCheck, ProblemKindsHaveStableNamesAndVerdicts)
{
    // The names are compared as literal text, so renaming a kind fails here even when the code
    // still compiles. The rows also fix which kinds damage a file and which only warn.
    const struct {
        ProblemKind kind;
        const char* name;
        CheckVerdict verdict;
    } rows[] = {
        {ProblemKind::Truncated, "truncated", CheckVerdict::Damaged},
        {ProblemKind::Gap, "gap", CheckVerdict::Damaged},
        {ProblemKind::StaleVbrHeader, "stale-vbr-header", CheckVerdict::Damaged},
        {ProblemKind::StreamChange, "stream-change", CheckVerdict::Damaged},
        {ProblemKind::JoinedStream, "joined-stream", CheckVerdict::Damaged},
        {ProblemKind::CrcMismatch, "crc-mismatch", CheckVerdict::Damaged},
        {ProblemKind::Id3v2Size, "id3v2-size", CheckVerdict::Damaged},
        {ProblemKind::Id3v2Cut, "id3v2-cut", CheckVerdict::Damaged},
        {ProblemKind::NotMpeg, "not-mpeg", CheckVerdict::Damaged},
        {ProblemKind::ReadError, "read-error", CheckVerdict::Damaged},
        {ProblemKind::JunkBeforeAudio, "junk-before-audio", CheckVerdict::Warning},
        {ProblemKind::TrailingData, "trailing-data", CheckVerdict::Warning},
        {ProblemKind::NoVbrHeader, "no-vbr-header", CheckVerdict::Warning},
    };
    // Ties the table to the enumeration's count: when kProblemKindCount grows, this test does not
    // compile until a row is added for the new kind.
    static_assert(sizeof(rows) / sizeof(rows[0]) == kProblemKindCount);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(ProblemKindName(row.kind), row.name);
        EXPECT_EQ(VerdictOf(row.kind), row.verdict);
    }
    EXPECT_STREQ(CheckVerdictName(CheckVerdict::Ok), "ok");
    EXPECT_STREQ(CheckVerdictName(CheckVerdict::Warning), "warning");
    EXPECT_STREQ(CheckVerdictName(CheckVerdict::Damaged), "damaged");
}

TEST(StreamCheck, ASoundStreamHasNoProblemAndItsFacts)
{
    Bytes bytes = SmallId3v2();
    // Must be taken before the frames are appended, while the size is still that of the tag alone:
    // 60, the byte where the audio begins.
    const auto start = static_cast<FileOffset>(bytes.size());
    Append(bytes, Frames(100));
    Append(bytes, Id3v1());
    const CheckResult result = CheckBytes(bytes);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.verdict, CheckVerdict::Ok);
    EXPECT_TRUE(result.problems.empty()) << ProblemLines(result);
    const StreamFacts& f = result.facts;
    EXPECT_EQ(f.fileSize, static_cast<FileOffset>(bytes.size()));
    EXPECT_EQ(f.audioStart, start);
    // The end is exclusive, the byte right behind the last frame: 60 + 100 * 417 = 41760. The 128
    // bytes of the ID3v1 tag lie behind it and belong to fileSize only.
    EXPECT_EQ(f.audioEnd, start + 100 * kFrame);
    EXPECT_EQ(f.frames, 100);
    // A frame of MPEG 1 Layer III holds 1152 samples, so 100 of them last 115200 / 44100, about
    // 2.61 seconds. The tolerance allows for rounding in floating point.
    EXPECT_NEAR(f.seconds, 100 * 1152 / 44100.0, 1e-9);
    EXPECT_EQ(f.version, MPEG_1);
    EXPECT_EQ(f.layer, 3);
    EXPECT_EQ(f.sampleRate, 44100);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.lowestBitrate, 128);
    EXPECT_EQ(f.highestBitrate, 128);
    EXPECT_EQ(f.id3v2Tags, 1);
    EXPECT_EQ(f.id3v1Tags, 1);
    EXPECT_EQ(f.vbrHeader.kind, VbrHeaderKind::None);
}

// The file system is left empty, so the name cannot be found. The failure is told through `opened`
// and `openError` and not as a problem, which means an empty problem list says nothing about a
// file until `opened` has been looked at.
TEST(StreamCheck, AFileThatCannotBeOpenedIsRefusedAndSaysWhy)
{
    MemoryFileSystem files;
    const CheckResult result = CheckFile("missing.mp3", files);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.openError, FileError::NotFound);
    EXPECT_TRUE(result.problems.empty());
}

TEST(StreamCheck, TheLastFrameCutShort)
{
    // Ten frames end at byte 4170. The offset of a truncation is where the broken frame starts,
    // not where the bytes stop: a cut at byte 3970 is reported at 9 * 417 = 3753. Three bytes that
    // begin a header are also a cut frame, not trailing data.
    const Bytes ten = Frames(10);
    ExpectCases(
        {
            {"cut inside the frame",
             Cut(ten, 10 * kFrame - 200),
             {{ProblemKind::Truncated, 9 * kFrame}}},
            {"cut, then a tag",
             Concat({Cut(ten, 10 * kFrame - 200), Id3v1()}),
             {{ProblemKind::Truncated, 9 * kFrame}}},
            {"cut inside the header",
             Concat({ten, Bytes{0xFF, 0xFB, 0x90}}),
             {{ProblemKind::Truncated, 10 * kFrame}}},
        },
        CheckVerdict::Damaged);

    EXPECT_EQ(CheckBytes(Cut(ten, 10 * kFrame - 200)).problems.at(0).text,
              "the last frame at byte 3,753 is 217 of 417 bytes; the file ends inside it");
    // The same cut gets another wording when a tag follows, because then the file itself goes on:
    // the audio stops at 3970 and the ID3v1 tag starts at that very byte.
    EXPECT_EQ(
        CheckBytes(Concat({Cut(ten, 10 * kFrame - 200), Id3v1()})).problems.at(0).text,
        "the last frame at byte 3,753 is 217 of 417 bytes; the audio ends inside it, where an "
        "ID3v1 tag begins at byte 3,970");
    EXPECT_EQ(
        CheckBytes(Concat({ten, Bytes{0xFF, 0xFB, 0x90}})).problems.at(0).text,
        "the last frame at byte 4,170 has only 3 of its 4 header bytes; the file ends inside it");
    // The broken frame counts neither as a frame nor as audio, so audioEnd falls back to its start
    // at 3753 although 217 of its bytes are there.
    const CheckResult cut = CheckBytes(Cut(ten, 10 * kFrame - 200));
    EXPECT_EQ(cut.facts.frames, 9);
    EXPECT_EQ(cut.facts.audioEnd, 9 * kFrame);
}

TEST(StreamCheck, BytesBetweenFramesAreAGapWhateverTheirLength)
{
    // The remainder by 251 keeps every pattern byte at 250 or below, so 0xFF, the first byte of a
    // frame sync, cannot turn up by chance. The only header in the garbage is therefore the one
    // appended on purpose. Its frame would end 417 bytes on, 313 bytes into the first real frame
    // behind the garbage, where no header stands.
    Bytes garbage;
    for (int i = 0; i < 3000; ++i)
        garbage.push_back(static_cast<unsigned char>((i * 97 + 13) % 251));
    // A header of the stream inside the garbage that no frame follows.
    Append(garbage, Concat({MakeFrameHeader({}), Bytes(100, 0x55)}));
    // Tags are allowed at the ends of a file, but between two frames they are bytes that interrupt
    // the stream. Both tags together make one gap of 128 + 60 = 188 bytes, from 2085 to 2273.
    Bytes id3Joined = Concat({Frames(5), Id3v1(), SmallId3v2(), Frames(5)});

    // Each gap is reported where the last sound frame ends. In the case with two, the first starts
    // at 3 * 417 = 1251; the second comes after six frames and the ten zeros of the first, at 6 *
    // 417 + 10 = 2512.
    ExpectCases(
        {
            {"a zeroed block",
             Concat({Frames(5), Zeros(5000), Frames(5)}),
             {{ProblemKind::Gap, 5 * kFrame}}},
            {"past any search limit",
             Concat({Frames(5), Zeros(50000), Frames(5)}),
             {{ProblemKind::Gap, 5 * kFrame}}},
            {"garbage with a lone header",
             Concat({Frames(5), garbage, Frames(5)}),
             {{ProblemKind::Gap, 5 * kFrame}}},
            {"a frame that breaks off",
             Concat({Frames(5), Cut(MakeFrame({}), 200), Frames(5)}),
             {{ProblemKind::Gap, 5 * kFrame}}},
            {"two gaps",
             Concat({Frames(3), Zeros(10), Frames(3), Zeros(20), Frames(3)}),
             {{ProblemKind::Gap, 3 * kFrame}, {ProblemKind::Gap, 6 * kFrame + 10}}},
            {"the tags of two files joined", id3Joined, {{ProblemKind::Gap, 5 * kFrame}}},
        },
        CheckVerdict::Damaged);

    EXPECT_EQ(CheckBytes(Concat({Frames(5), Zeros(5000), Frames(5)})).problems.at(0).text,
              "5,000 bytes at byte 2,085 between two frames are not audio (all zeros); the stream "
              "is found again at byte 7,085");
    // A gap that starts with a valid header is worded as a frame breaking off. Its header promises
    // 417 bytes from 2085, but the next frame already starts 200 bytes on, at 2285.
    EXPECT_EQ(
        CheckBytes(Concat({Frames(5), Cut(MakeFrame({}), 200), Frames(5)})).problems.at(0).text,
        "the frame at byte 2,085 breaks off after 200 of its 417 bytes; the stream is found "
        "again at byte 2,285");
    EXPECT_EQ(CheckBytes(id3Joined).problems.at(0).text,
              "188 bytes at byte 2,085 between two frames are not audio (an ID3v1 tag, then an "
              "ID3v2 tag); the stream is found again at byte 2,273");
    const CheckResult cut = CheckBytes(Concat({Frames(5), Cut(MakeFrame({}), 200), Frames(5)}));
    EXPECT_EQ(cut.facts.frames, 10);  // the frame that broke off is no frame
}

TEST(StreamCheck, AHeaderFrameWhoseCountsDisagreeIsStale)
{
    // The variants are copies taken while `info` changes, so the order of these lines matters:
    // `whole` and `cut` carry the tag Info, while `xingCut` and `longer`, built after the
    // assignment, carry Xing.
    const FrameFields f;
    InfoFrameFields info;
    info.tag = "Info";
    info.frames = 100;
    // The header frame counts towards the bytes but not towards the frames: 100 frames of audio,
    // yet 101 * 417 = 42117 bytes.
    info.bytes = 101 * kFrame;
    const Bytes whole = Concat({MakeInfoFrame(f, info), Frames(100)});
    // The cut falls on a frame's end, so no frame is broken and only the counts in the header can
    // show that 40 frames are gone.
    const Bytes cut = Concat({MakeInfoFrame(f, info), Frames(60)});
    info.tag = "Xing";
    const Bytes xingCut = Concat({MakeInfoFrame(f, info), Frames(60)});
    const Bytes vbriCut = Concat({MakeVbriFrame(f, 100, 101 * kFrame), Frames(60)});
    const Bytes longer = Concat({MakeInfoFrame(f, info), Frames(140)});

    ExpectCases({{"whole", whole, {}}}, CheckVerdict::Ok);
    // The last case gives two problems for one cut: the counts no longer fit, reported at the
    // header frame's offset 0, and the 61st audio frame stops after 100 bytes, at 61 * 417 =
    // 25437. The stale header comes first because the list is in file order.
    ExpectCases(
        {
            {"Info, cut at a frame's end", cut, {{ProblemKind::StaleVbrHeader, 0}}},
            {"Xing, cut at a frame's end", xingCut, {{ProblemKind::StaleVbrHeader, 0}}},
            {"VBRI, cut at a frame's end", vbriCut, {{ProblemKind::StaleVbrHeader, 0}}},
            {"longer than it says", longer, {{ProblemKind::StaleVbrHeader, 0}}},
            {"cut inside a frame",
             Cut(whole, 61 * kFrame + 100),
             {{ProblemKind::StaleVbrHeader, 0}, {ProblemKind::Truncated, 61 * kFrame}}},
        },
        CheckVerdict::Damaged);
    // The bytes found include the header frame, just as the stated ones do: 61 * 417 = 25437 for
    // 60 audio frames.
    EXPECT_EQ(CheckBytes(cut).problems.at(0).text,
              "the Info header at byte 0 says the stream has 100 frames and 42,117 bytes, but it "
              "has 60 frames and 25,437 bytes, so players show the wrong length");

    const CheckResult facts = CheckBytes(whole);
    EXPECT_EQ(facts.facts.vbrHeader.kind, VbrHeaderKind::Info);
    EXPECT_EQ(facts.facts.vbrHeader.frames, 100);
    EXPECT_EQ(facts.facts.vbrHeader.encoder, "LAME3.100");
    EXPECT_EQ(facts.facts.vbrHeaderOffset, 0);
    EXPECT_EQ(facts.facts.frames, 100);  // the header frame is no audio
}

// A zeroed block leaves the stream as long as it was: the byte count still agrees, and
// the frames the block replaced are the gap's, not the header's fault.
TEST(StreamCheck, AGapDoesNotMakeTheHeaderStale)
{
    // These counts are right for the undamaged file: 100 audio frames and 42117 bytes with the
    // header frame. Any disagreement later on comes from the zeroed block alone.
    InfoFrameFields info;
    info.frames = 100;
    info.bytes = 101 * kFrame;
    Bytes bytes = Concat({MakeInfoFrame({}, info), Frames(100)});
    // Zeros run from byte 8440 to 12510. The frame at 20 * 417 keeps its header, and with it its
    // length, so the walk loses the stream only at 21 * 417 and finds it again at 30 * 417. Nine
    // frames are gone, leaving 91 against the 100 stated, while the byte count still agrees.
    std::fill(bytes.begin() + 20 * kFrame + 100, bytes.begin() + 30 * kFrame, 0);
    const CheckResult result = CheckBytes(bytes);
    EXPECT_EQ(KindsAndOffsets(result), (Found{{ProblemKind::Gap, 21 * kFrame}})) << ProblemLines(result);
}

// The frame count decides; bytes alone decide where there is no frame count, or where a
// gap hides how many frames there were.
TEST(StreamCheck, WhichCountOfAHeaderFrameDecides)
{
    // Every row describes 40 audio frames behind one header frame, 41 * 417 = 17097 bytes; a count
    // of -1 stands for one the header does not give. The first row shows the frame count
    // outweighing a wrong byte count, the second that the bytes are judged once there is no frame
    // count.
    const struct {
        const char* what;
        std::int64_t frames, bytes;
        bool gap;
        CheckVerdict verdict;
    } cases[] = {
        {"frames right, bytes of a tag grown since", 40, 41 * kFrame + 2000, false,
         CheckVerdict::Ok},
        {"no frame count, bytes wrong", -1, 30 * kFrame, false, CheckVerdict::Damaged},
        {"no frame count, bytes right", -1, 41 * kFrame, false, CheckVerdict::Ok},
        {"a gap, bytes right", 40, 41 * kFrame, true, CheckVerdict::Damaged},
        {"a gap, bytes wrong", 40, 60 * kFrame, true, CheckVerdict::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InfoFrameFields info;
        info.frames = c.frames;
        info.bytes = c.bytes;
        Bytes bytes = Concat({MakeInfoFrame({}, info), Frames(40)});
        // Only the frame at 11 * 417 is lost entirely; the one before it keeps its first 50 bytes,
        // header included. The file's length does not change, so 41 * 417 stays the right byte
        // count.
        if (c.gap)
            std::fill(bytes.begin() + 10 * kFrame + 50, bytes.begin() + 12 * kFrame, 0);
        const CheckResult result = CheckBytes(bytes);
        EXPECT_EQ(result.verdict, c.verdict) << ProblemLines(result);
        bool stale = false;
        for (const CheckProblem& p : result.problems)
            stale = stale || p.kind == ProblemKind::StaleVbrHeader;
        // A damaged verdict can come from the gap alone, so it does not prove the header stale. A
        // stale header is expected in the damaged rows without a gap, and in those with one only
        // if the bytes are wrong: with 41 * kFrame the gap is the sole problem, with 60 * kFrame
        // there are both.
        EXPECT_EQ(stale, c.verdict == CheckVerdict::Damaged && (!c.gap || c.bytes != 41 * kFrame))
            << ProblemLines(result);
    }
}

TEST(StreamCheck, TheAcceptedCountingConventionsOfHeaderFrames)
{
    const Bytes tag = SmallId3v2();
    const auto tagSize = static_cast<std::int64_t>(tag.size());
    // Encoders disagree on what the counts include, so each of these must pass for the very same
    // file. With a tag of 60 bytes, 51 frames of 417 and the 128 bytes of the ID3v1 tag, the
    // accepted byte counts run from 50 * 417 = 20850 up to 21455 for the whole file. A stricter
    // comparison would call sound files damaged.
    const struct {
        const char* what;
        std::int64_t frames, bytes;
    } conventions[] = {
        {"frames without the header frame, bytes from it (LAME, ffmpeg)", 50, 51 * kFrame},
        {"frames with the header frame", 51, 51 * kFrame},
        {"bytes with the ID3v2 tag", 50, 51 * kFrame + tagSize},
        {"bytes without the header frame", 50, 50 * kFrame},
        {"bytes of the whole file", 50, 51 * kFrame + tagSize + 128},
        {"no counts", -1, -1},
    };
    for (const auto& c : conventions) {
        SCOPED_TRACE(c.what);
        InfoFrameFields info;
        info.frames = c.frames;
        info.bytes = c.bytes;
        const CheckResult result =
            CheckBytes(Concat({tag, MakeInfoFrame({}, info), Frames(50), Id3v1()}));
        EXPECT_EQ(result.verdict, CheckVerdict::Ok) << ProblemLines(result);
    }
}

TEST(StreamCheck, AChangeOfStreamThatPersists)
{
    FrameFields mpeg2;
    mpeg2.version = Version::Mpeg2;
    FrameFields rate48;
    rate48.sampleRateIndex = 1;
    FrameFields mono;
    mono.channelMode = 3;
    FrameFields layer2;
    layer2.layer = 2;
    // Each new stream goes on for five frames, which is what sets it apart from the lone header in
    // the last case. After a gap both problems are reported, the gap at 2085 and the change where
    // the new stream starts, 100 bytes later at 2185.
    ExpectCases(
        {
            {"version",
             Concat({Frames(5), Frames(5, mpeg2)}),
             {{ProblemKind::StreamChange, 5 * kFrame}}},
            {"sample rate",
             Concat({Frames(5), Frames(5, rate48)}),
             {{ProblemKind::StreamChange, 5 * kFrame}}},
            {"mono",
             Concat({Frames(5), Frames(5, mono)}),
             {{ProblemKind::StreamChange, 5 * kFrame}}},
            {"layer",
             Concat({Frames(5), Frames(5, layer2)}),
             {{ProblemKind::StreamChange, 5 * kFrame}}},
            {"after a gap",
             Concat({Frames(5), Zeros(100), Frames(5, mpeg2)}),
             {{ProblemKind::Gap, 5 * kFrame}, {ProblemKind::StreamChange, 5 * kFrame + 100}}},
            // One header of another stream in a gap is no change.
            {"a lone header in a gap",
             Concat({Frames(5), MakeFrameHeader(mpeg2), Zeros(100), Frames(5)}),
             {{ProblemKind::Gap, 5 * kFrame}}},
        },
        CheckVerdict::Damaged);
    // Only the version field differs between the two parts. The same sample rate index means
    // 44,100 Hz in MPEG 1 and 22,050 Hz in MPEG 2, so the text names a change of rate as well.
    EXPECT_EQ(CheckBytes(Concat({Frames(5), Frames(5, mpeg2)})).problems.at(0).text,
              "at byte 2,085 the stream changes from MPEG 1 Layer III, 44,100 Hz, stereo to MPEG 2 "
              "Layer III, 22,050 Hz, stereo: two files joined together?");
}

// The counterpart to the mono case of the test above: going from stereo to mono is a change of
// stream, but switching between stereo and joint stereo is normal within one encoding, and so are
// changes of bitrate and padding.
TEST(StreamCheck, StereoAndJointStereoFrameByFrameIsOneStream)
{
    Bytes bytes;
    // The cycles of 3, 4, 2 and 5 frames repeat together after 60, so the loop runs through every
    // combination they form exactly once.
    for (int i = 0; i < 60; ++i) {
        FrameFields f;
        f.channelMode = i % 3 == 0 ? 0 : 1;  // stereo, joint stereo
        f.modeExtension = i % 4;
        f.bitrateIndex = 9 + i % 2;
        f.padding = i % 5 == 0;
        Append(bytes, MakeFrame(f));
    }
    // The bitrate alternates between 128 and 160 kbit/s, and a varying bitrate without a header
    // frame is a problem of its own; this frame keeps that warning out of the result.
    InfoFrameFields info;
    info.frames = 60;
    const CheckResult result = CheckBytes(Concat({MakeInfoFrame({}, info), bytes}));
    EXPECT_EQ(result.verdict, CheckVerdict::Ok) << ProblemLines(result);
}

TEST(StreamCheck, ASecondHeaderFrameStartsAnotherEncoding)
{
    InfoFrameFields info;
    info.tag = "Info";
    // One encoding is a header frame and ten audio frames, so the second one starts at 11 * 417 =
    // 4587. Both parts have the same version, layer, rate and channels: nothing but the second
    // header frame gives the join away.
    const Bytes one = Concat({MakeInfoFrame({}, info), Frames(10)});
    const Bytes vbri = Concat({MakeVbriFrame({}, 10, 11 * kFrame), Frames(10)});
    ExpectCases(
        {
            {"Info then Info", Concat({one, one}), {{ProblemKind::JoinedStream, 11 * kFrame}}},
            {"Info then VBRI", Concat({one, vbri}), {{ProblemKind::JoinedStream, 11 * kFrame}}},
        },
        CheckVerdict::Damaged);
    EXPECT_EQ(CheckBytes(Concat({one, one})).problems.at(0).text,
              "the frame at byte 4,587 is another Info header frame, the start of a second "
              "encoding: two files joined together?");
}

TEST(StreamCheck, BytesBeforeTheFirstFrame)
{
    // As with the garbage between frames, the remainder keeps the bytes at 240 or below, so no
    // 0xFF appears by chance.
    Bytes noise;
    for (int i = 0; i < 700; ++i)
        noise.push_back(static_cast<unsigned char>((i * 53 + 7) % 241));
    Append(noise, MakeFrameHeader({}));  // a lone header: not where the audio starts
    Append(noise, Bytes(30, 0x11));
    // Comes to 700 + 4 + 30 = 734. The lone header at 700 must not be taken for the start: its
    // frame would end at 1117, in the middle of the first real frame, with no header there to
    // confirm it.
    const auto noiseSize = static_cast<FileOffset>(noise.size());
    // Junk in front of the audio only warns, while the same bytes between two frames damage the
    // file. Its offset is where the tags end, so behind the small ID3v2 tag it is 60 and not 0.
    ExpectCases(
        {
            {"zeros", Concat({Zeros(100), Frames(5)}), {{ProblemKind::JunkBeforeAudio, 0}}},
            {"noise", Concat({noise, Frames(5)}), {{ProblemKind::JunkBeforeAudio, 0}}},
            {"zeros behind an ID3v2 tag",
             Concat({SmallId3v2(), Zeros(64), Frames(5)}),
             {{ProblemKind::JunkBeforeAudio, static_cast<FileOffset>(SmallId3v2().size())}}},
        },
        CheckVerdict::Warning);
    EXPECT_EQ(CheckBytes(Concat({Zeros(100), Frames(5)})).problems.at(0).text,
              "100 bytes at byte 0 before the first frame at byte 100 are not audio (all zeros)");
    EXPECT_EQ(CheckBytes(Concat({noise, Frames(5)})).facts.audioStart, noiseSize);
}

TEST(StreamCheck, AnId3v2SizeThatSaysTheAudioStartsElsewhere)
{
    const Bytes body = Concat(
        {MakeId3v2TextFrame(3, "TIT2", "A title"), MakeId3v2TextFrame(3, "TPE1", "Someone")});
    // Two text frames of 18 bytes make a body of 36 and a tag of 46. Without padding the last
    // frame's end is the true end of the tag, which is what gives a wrong size away.
    const Bytes tag = MakeId3v2TagOf(3, body);  // no padding: the frames end with the tag
    Bytes tooSmall = Concat({tag, Frames(8)});
    // Byte 9 is the lowest of the four size bytes, which carry seven bits each. Taking 12 from 36
    // makes the tag claim to end at byte 34, inside its second frame; adding 40 below gives 76,
    // still a valid size byte, and a claimed end 40 bytes into the first audio frame. In byte 8,
    // 0x81 has the top bit set, which no valid size byte may have.
    tooSmall[9] = static_cast<unsigned char>(tooSmall[9] - 12);
    Bytes tooLarge = Concat({tag, Frames(8)});
    tooLarge[9] = static_cast<unsigned char>(tooLarge[9] + 40);
    Bytes unreadable = Concat({tag, Frames(8)});
    unreadable[8] = 0x81;
    const auto tagSize = static_cast<FileOffset>(tag.size());
    ExpectCases(
        {
            {"too small: its frames run on", tooSmall, {{ProblemKind::Id3v2Size, 0}}},
            {"too large: it claims the first frames", tooLarge, {{ProblemKind::Id3v2Size, 0}}},
            {"a size byte above 0x7F", unreadable, {{ProblemKind::Id3v2Size, 0}}},
        },
        CheckVerdict::Damaged);
    const CheckResult small = CheckBytes(tooSmall);
    EXPECT_EQ(small.facts.audioStart, tagSize);
    EXPECT_EQ(small.problems.at(0).text,
              "the ID3v2 tag at byte 0 says the audio starts at byte "
                  + std::to_string(tagSize - 12) + ", but the tag's frames run on to byte "
                  + std::to_string(tagSize) + " and the audio starts at byte "
                  + std::to_string(tagSize));
    // The size is not trusted over the audio: the first frame is found at byte 46 although the tag
    // lays claim to its first 40 bytes, so all eight frames are counted.
    const CheckResult large = CheckBytes(tooLarge);
    EXPECT_EQ(large.facts.audioStart, tagSize);
    EXPECT_EQ(large.facts.frames, 8);
}

TEST(StreamCheck, AnId3v2SizeTooSmallIsFoundInEveryVersion)
{
    // The versions differ in what has to be walked to find the real end: version 2.2 has
    // three-letter frame names and shorter frame headers than 2.3 and 2.4.
    for (const int major : {2, 3, 4}) {
        SCOPED_TRACE(major);
        const char* title = major == 2 ? "TT2" : "TIT2";
        const char* artist = major == 2 ? "TP1" : "TPE1";
        // The 300 letters push the body past 127 bytes, the most that one seven-bit size byte can
        // hold, so the size byte cleared below is not zero to begin with.
        const Bytes body = Concat({MakeId3v2TextFrame(major, title, "A title"),
                                   MakeId3v2TextFrame(major, artist, std::string(300, 'a'))});
        Bytes bytes = Concat({MakeId3v2TagOf(major, body), Frames(8)});
        bytes[8] = 0;  // the size loses its second byte: 128 bytes short
        const CheckResult result = CheckBytes(bytes);
        EXPECT_EQ(KindsAndOffsets(result), (Found{{ProblemKind::Id3v2Size, 0}})) << ProblemLines(result);
        EXPECT_EQ(result.facts.audioStart, static_cast<FileOffset>(10 + body.size()));
    }
}

TEST(StreamCheck, AFileThatEndsInsideItsId3v2Tag)
{
    // The tag is 10 + 18 + 5000 = 5028 bytes long and its size is correct; it is the file that
    // stops at 2000. The cut tag is then the only problem: the check does not add that no audio
    // was found.
    const Bytes tag =
        MakeId3v2TagOf(3, Concat({MakeId3v2TextFrame(3, "TIT2", "A title"), Bytes(5000, 'x')}));
    ExpectCases({{"cut inside the tag",
                  Cut(Concat({tag, Frames(10)}), 2000),
                  {{ProblemKind::Id3v2Cut, 0}}}},
                CheckVerdict::Damaged);
    EXPECT_EQ(
        CheckBytes(Cut(Concat({tag, Frames(10)}), 2000)).problems.at(0).text,
        "the ID3v2 tag at byte 0 says it is 5,028 bytes long, but the file ends at byte 2,000, "
        "inside it");
}

TEST(StreamCheck, BytesAfterTheLastFrameThatAreNoTag)
{
    // All three are reported at the end of the tenth frame, 4170. An ID3v1 tag of 100 bytes
    // instead of 128 is no tag and counts as plain bytes. They only warn, because every frame
    // before them is whole.
    ExpectCases(
        {
            {"to the end",
             Concat({Frames(10), Bytes(300, 0x42)}),
             {{ProblemKind::TrailingData, 10 * kFrame}}},
            {"before an ID3v1 tag",
             Concat({Frames(10), Bytes(300, 0x42), Id3v1()}),
             {{ProblemKind::TrailingData, 10 * kFrame}}},
            {"a partial ID3v1 tag",
             Concat({Frames(10), Cut(Id3v1(), 100)}),
             {{ProblemKind::TrailingData, 10 * kFrame}}},
        },
        CheckVerdict::Warning);
    EXPECT_EQ(CheckBytes(Concat({Frames(10), Bytes(300, 0x42), Id3v1()})).problems.at(0).text,
              "300 bytes at byte 4,170 between the last frame and an ID3v1 tag are not audio");
}

TEST(StreamCheck, AFileWithoutMpegAudioSaysWhatItIs)
{
    // The first bytes of the content decide, and they are looked at behind a leading ID3v2 tag
    // too. They win over anything found later: the FLAC case holds five sound frames and still
    // counts none. The JPEG case contains FF E0, which has the bits of a frame sync. The mark of
    // an MP4 file stands four bytes in, behind the size of its first box.
    const struct {
        const char* what;
        Bytes bytes;
        const char* text;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"zeros", Zeros(5000), "the file holds no MPEG audio: all its 5,000 bytes are zeros"},
        {"FLAC, even where frames seem to follow",
         Concat({{'f', 'L', 'a', 'C'}, Zeros(40), Frames(5)}),
         "the file holds no MPEG audio: it is a FLAC file"},
        {"Ogg", Concat({{'O', 'g', 'g', 'S'}, Zeros(400)}),
         "the file holds no MPEG audio: it is an Ogg file (Vorbis, Opus or FLAC)"},
        {"MP4", Concat({{0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'M', '4', 'A', ' '}, Zeros(400)}),
         "the file holds no MPEG audio: it is an MP4 or M4A file"},
        {"WAVE", Concat({{'R', 'I', 'F', 'F', 0, 1, 0, 0, 'W', 'A', 'V', 'E'}, Zeros(400)}),
         "the file holds no MPEG audio: it is a RIFF/WAVE file"},
        {"JPEG", Concat({{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}, Bytes(400, 0x20)}),
         "the file holds no MPEG audio: it is a JPEG image"},
        {"PNG", Concat({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, Zeros(400)}),
         "the file holds no MPEG audio: it is a PNG image"},
        {"a web page",
         Concat({Bytes{'<', '!', 'D', 'O', 'C', 'T', 'Y', 'P', 'E', ' '}, Bytes(400, 'x')}),
         "the file holds no MPEG audio: it is a web page"},
        {"FLAC behind an ID3v2 tag", Concat({SmallId3v2(), {'f', 'L', 'a', 'C'}, Zeros(40)}),
         "the file holds no MPEG audio: behind its ID3v2 tag, it is a FLAC file"},
        {"only tags", Concat({SmallId3v2(), Id3v1()}), "the file holds no MPEG audio, only tags"},
        {"text", Bytes(3000, 'a'),
         "the file holds no MPEG audio: nowhere in its 3,000 bytes does one frame follow another"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckResult result = CheckBytes(c.bytes);
        // Asserted, not just expected, because the lines below read the first element, which an
        // empty list does not have.
        ASSERT_EQ(result.problems.size(), 1u) << ProblemLines(result);
        EXPECT_EQ(result.problems[0].kind, ProblemKind::NotMpeg);
        EXPECT_EQ(result.problems[0].text, c.text);
        EXPECT_EQ(result.verdict, CheckVerdict::Damaged);
        EXPECT_EQ(result.facts.frames, 0);
    }
}

TEST(StreamCheck, AVaryingBitrateWithoutAHeaderFrameIsAWarning)
{
    // In MPEG 1 Layer III these indices are 64, 128, 320 and 96 kbit/s, which gives the lowest and
    // highest rates expected below.
    const Bytes vbr = MakeFramesOfBitrates({}, {5, 9, 14, 7}, 40);
    ExpectCases({{"no header", vbr, {{ProblemKind::NoVbrHeader, 0}}}}, CheckVerdict::Warning);
    EXPECT_EQ(CheckBytes(vbr).problems.at(0).text,
              "the bitrate varies from 64 to 320 kbit/s, but no Xing or VBRI header gives the "
              "length: players estimate it from the first frames and may show it wrong");
    const CheckResult facts = CheckBytes(vbr);
    EXPECT_EQ(facts.facts.lowestBitrate, 64);
    EXPECT_EQ(facts.facts.highestBitrate, 320);

    InfoFrameFields info;
    info.frames = 40;
    // The header frame is not part of `vbr` but belongs to the byte count, so its own 417 bytes
    // are added; without them the stated size would not follow the usual convention.
    info.bytes = static_cast<std::int64_t>(vbr.size()) + kFrame;
    ExpectCases({{"a Xing header", Concat({MakeInfoFrame({}, info), vbr}), {}}}, CheckVerdict::Ok);
    ExpectCases(
        {{"a VBRI header",
          Concat({MakeVbriFrame({}, 40, static_cast<std::uint32_t>(vbr.size() + kFrame)), vbr}),
          {}}},
        CheckVerdict::Ok);
}

TEST(StreamCheck, SoundButOddFilesAreOk)
{
    FrameFields f;
    const Bytes frames = Frames(30);
    // A text with FF bytes: unsynchronisation puts a zero behind each.
    const Bytes syncs = MakeId3v2TextFrame(3, "TIT2", std::string("\xFF\xFE\xFF\xFB\x90\x64", 6));
    // The first ten bytes are the extended header of version 2.3: a size of 6 that does not count
    // its own four bytes, then two bytes of flags and four for the padding size. The text frame
    // starts right behind them.
    const Bytes extended3 =
        Concat({Bytes{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, MakeId3v2TextFrame(3, "TIT2", "t")});
    FrameFields mpeg2;
    mpeg2.version = Version::Mpeg2;
    mpeg2.bitrateIndex = 8;
    FrameFields mpeg25 = mpeg2;
    mpeg25.version = Version::Mpeg25;
    mpeg25.channelMode = 3;
    FrameFields layer1;
    layer1.layer = 1;
    layer1.bitrateIndex = 4;
    FrameFields layer2;
    layer2.layer = 2;
    layer2.sampleRateIndex = 1;
    layer2.bitrateIndex = 12;
    FrameFields free2 = layer2;
    FrameFields freeLsf = mpeg2;
    FrameFields free1 = layer1;
    // The frame's last 128 bytes begin with the letters of an ID3v1 tag.
    Bytes tagLetters = Frames(20);
    // In a file of 20 frames, 8340 bytes, this is byte 8212, exactly where an ID3v1 tag would
    // begin. It lies inside the last frame, which runs from 7923 to the end, so a check that
    // looked only at the last 128 bytes would take audio for a tag.
    tagLetters[tagLetters.size() - 128] = 'T';
    tagLetters[tagLetters.size() - 127] = 'A';
    tagLetters[tagLetters.size() - 126] = 'G';
    InfoFrameFields info;
    info.frames = 30;
    info.bytes = 31 * kFrame;

    // All these files must come out without even a warning. The third argument of MakeId3v2TagOf
    // holds the header's flags: 0x80 for unsynchronisation, 0x40 for an extended header, 0x10 for
    // a footer. Several rows differ only in the order of the tags at the end, since taggers stack
    // APE, Lyrics3 and ID3v1 differently.
    const std::vector<KindCase> cases = {
        {"ID3v2.2", Concat({MakeId3v2TagOf(2, MakeId3v2TextFrame(2, "TT2", "title")), frames}), {}},
        {"ID3v2.3 with padding",
         Concat({MakeId3v2TagOf(3, Concat({MakeId3v2TextFrame(3, "TIT2", "t"), Zeros(2000)})),
                 frames}),
         {}},
        {"ID3v2.4 with a footer",
         Concat({MakeId3v2TagOf(4, MakeId3v2TextFrame(4, "TIT2", "t"), 0x10), frames}),
         {}},
        {"ID3v2.3 unsynchronised", Concat({MakeId3v2TagOf(3, syncs, 0x80), frames}), {}},
        {"ID3v2.3 with an extended header",
         Concat({MakeId3v2TagOf(3, extended3, 0x40), frames}),
         {}},
        {"three ID3v2 tags in a row",
         Concat({SmallId3v2(), MakeId3v2TagOf(4, syncs), MakeId3v2TagOf(2, {}), frames}),
         {}},
        {"ID3v1", Concat({frames, Id3v1()}), {}},
        {"two ID3v1 tags", Concat({frames, Id3v1(), Id3v1()}), {}},
        {"an extended ID3v1 tag",
         Concat({frames, Bytes{'T', 'A', 'G', '+'}, Bytes(223, ' '), Id3v1()}),
         {}},
        {"APEv2 with a header",
         Concat({frames, MakeApeTag({{"Title", "t"}, {"Artist", "a"}})}),
         {}},
        {"APEv1", Concat({frames, MakeApeTag({{"Title", "t"}}, false, 1000), Id3v1()}), {}},
        {"Lyrics3 v1 before ID3v1", Concat({frames, MakeLyrics3v1Tag("la la la"), Id3v1()}), {}},
        {"Lyrics3 v2 before ID3v1",
         Concat({frames, MakeLyrics3v2Tag({{"IND", "10"}, {"LYR", "la"}}), Id3v1()}),
         {}},
        {"APEv2, Lyrics3 v2, ID3v1",
         Concat({frames, MakeApeTag({{"Title", "t"}}), MakeLyrics3v2Tag({{"LYR", "la"}}), Id3v1()}),
         {}},
        {"Lyrics3 v2, APEv2, ID3v1",
         Concat({frames, MakeLyrics3v2Tag({{"LYR", "la"}}), MakeApeTag({{"Title", "t"}}), Id3v1()}),
         {}},
        {"an ID3v2 tag at the end",
         Concat({frames, MakeId3v2TagOf(4, MakeId3v2TextFrame(4, "TIT2", "t"), 0x10), Id3v1()}),
         {}},
        {"an Info header frame", Concat({MakeInfoFrame(f, info), frames}), {}},
        {"a VBRI header frame", Concat({MakeVbriFrame(f, 30, 31 * kFrame), frames}), {}},
        {"free format, Layer III", MakeFreeFormatFrames(f, 1200, 40), {}},
        {"free format, Layer II", MakeFreeFormatFrames(free2, 700, 40), {}},
        {"free format, Layer I", MakeFreeFormatFrames(free1, 400, 40), {}},
        {"free format, MPEG 2",
         Concat({SmallId3v2(), MakeFreeFormatFrames(freeLsf, 300, 40), Id3v1()}),
         {}},
        {"MPEG 2", Frames(30, mpeg2), {}},
        {"MPEG 2.5 mono", Frames(30, mpeg25), {}},
        {"Layer I", Frames(30, layer1), {}},
        {"Layer II at 48 kHz", Frames(30, layer2), {}},
        {"one frame", Frames(1), {}},
        {"a frame whose last bytes spell TAG", tagLetters, {}},
        {"protected frames", MakeProtectedFrames(f, 20), {}},
    };
    ExpectCases(cases, CheckVerdict::Ok);

    // Two tags of a kind at each end show that the count goes on past the outermost one, and that
    // the APE and Lyrics3 tags in front of the ID3v1 tags are still reached.
    const CheckResult tags =
        CheckBytes(Concat({SmallId3v2(), SmallId3v2(), frames, MakeApeTag({{"a", "b"}}),
                           MakeLyrics3v2Tag({{"LYR", "la"}}), Id3v1(), Id3v1()}));
    EXPECT_EQ(tags.facts.id3v2Tags, 2);
    EXPECT_EQ(tags.facts.apeTags, 1);
    EXPECT_EQ(tags.facts.lyrics3Tags, 1);
    EXPECT_EQ(tags.facts.id3v1Tags, 2);
    EXPECT_EQ(tags.facts.frames, 30);
    const CheckResult free = CheckBytes(MakeFreeFormatFrames(f, 1200, 40));
    EXPECT_TRUE(free.facts.freeFormat);
    EXPECT_EQ(free.facts.frames, 40);
    // An Ok verdict alone would not show that the letters were left to the frame, because a file
    // with a real ID3v1 tag is Ok as well.
    EXPECT_EQ(CheckBytes(tagLetters).facts.id3v1Tags, 0);
}

// A header frame is found wherever the side information ends: 17 or 32 bytes for MPEG 1,
// 9 or 17 for MPEG 2 and 2.5; in a protected frame where LAME puts it (as if there were
// no CRC word) or two bytes further, behind the CRC word.
TEST(StreamCheck, AHeaderFrameIsFoundAtEveryPlaceEncodersPutIt)
{
    const struct {
        const char* what;
        Version version;
        int channelMode;
        int bitrateIndex;
        bool crc;
        bool afterCrc;
    } cases[] = {
        {"MPEG 1 stereo", Version::Mpeg1, 1, 9, false, false},
        {"MPEG 1 mono", Version::Mpeg1, 3, 9, false, false},
        {"MPEG 2 stereo", Version::Mpeg2, 0, 10, false, false},
        {"MPEG 2.5 mono", Version::Mpeg25, 3, 12, false, false},
        {"MPEG 1 with a CRC, as LAME writes it", Version::Mpeg1, 1, 9, true, false},
        {"MPEG 1 with a CRC, behind the CRC word", Version::Mpeg1, 1, 9, true, true},
        {"MPEG 2 mono with a CRC, behind the CRC word", Version::Mpeg2, 3, 10, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameFields f;
        f.version = c.version;
        f.channelMode = c.channelMode;
        f.bitrateIndex = c.bitrateIndex;
        f.crc = c.crc;
        // Frames with a CRC need right checksums, or each would be reported as a mismatch and hide
        // whether the header frame was found.
        const Bytes frames = c.crc ? MakeProtectedFrames(f, 20) : MakeFrames(f, 20);
        InfoFrameFields info;
        info.frames = 20;
        // The frame size changes with version and bitrate from row to row, so the header frame's
        // share is measured with MakeFrame instead of taken from kFrame.
        info.bytes = static_cast<std::int64_t>(frames.size() + MakeFrame(f).size());
        info.afterCrc = c.afterCrc;
        const CheckResult result = CheckBytes(Concat({MakeInfoFrame(f, info), frames}));
        EXPECT_EQ(result.verdict, CheckVerdict::Ok) << ProblemLines(result);
        EXPECT_EQ(result.facts.vbrHeader.kind, VbrHeaderKind::Xing);
        EXPECT_EQ(result.facts.vbrHeader.frames, 20);
        EXPECT_EQ(result.facts.frames, 20);
        if (c.crc) {
            // The header frame's own CRC is checked as well, hence 21, although the frame count
            // stays at 20 because that frame holds no audio.
            EXPECT_EQ(result.facts.crcFramesChecked, 21);
        }
    }
}
