// SPDX-License-Identifier: MIT
// The stream check on real encoder output: lame, twolame and ffmpeg make the files (no
// file of another program's tests is used), in every version, layer and mode they
// have, with CRCs, free format, header frames and tags. Every one must be sound; the
// check's frame count must be the report's walk's, less the header frame. Then copies
// of them are damaged the ways files are (cut, zeroed, joined, a bit changed, bytes
// before and after), and each must show the right kind at the right offset. Skipped
// where the tools are missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CheckWording.h"
#include "Fixtures.h"
#include "FrameHeader.h"
#include "MpegAudioFile.h"
#include "Programs.h"
#include "StreamCheck.h"
#include "StreamFixtures.h"

using namespace fixtures;

namespace {

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

struct Frame {
    FileOffset at;
    FileOffset length;
};

// The frames of a sound file, header to header by the length each gives.
std::vector<Frame> FramesOf(const Bytes& bytes, FileOffset start, bool freeFormat,
                            FileOffset freeLength)
{
    using namespace frame_header;
    std::vector<Frame> frames;
    FileOffset at = start;
    while (at + 4 <= static_cast<FileOffset>(bytes.size())) {
        const auto* b = bytes.data() + at;
        const std::uint32_t h =
            std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
        if (!HasFrameSync(h))
            break;
        const MpegVersion version = DecodeVersion(h);
        const std::int32_t layer = DecodeLayer(h);
        const FileOffset length = freeFormat
            ? freeLength + PaddingBit(h) * (layer == 1 ? 4 : 1)
            : FrameLength(version, layer, LookUpBitrate(version, layer, BitrateIndex(h)),
                          LookUpSampleRate(version, SampleRateIndex(h)), PaddingBit(h));
        if (length <= 4 || at + length > static_cast<FileOffset>(bytes.size()))
            break;
        frames.push_back({at, length});
        at += length;
    }
    return frames;
}

class EncodedChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"ffmpeg", "lame", "twolame"})
            if (!HasTool(tool))
                GTEST_SKIP() << tool << " is not installed";
        for (const int rate : {44100, 48000, 32000, 24000, 22050, 16000}) {
            const std::string wav = File("tone-" + std::to_string(rate) + ".wav");
            ASSERT_TRUE(RunQuietly(
                "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=4:sample_rate="
                + std::to_string(rate) + " -ac 2 " + Quoted(wav)));
        }
    }

    std::string Tone(int rate = 44100) const
    {
        return Quoted(File("tone-" + std::to_string(rate) + ".wav"));
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }

    // Encodes with `command` (TONE and OUT stand for the input and the output) and
    // checks the result.
    std::string Encode(const std::string& name, std::string command, int rate = 44100)
    {
        const std::string out = File(name);
        for (const auto& [word, value] :
             {std::pair<std::string, std::string>{"TONE", Tone(rate)}, {"OUT", Quoted(out)}}) {
            const std::size_t at = command.find(word);
            if (at != std::string::npos)
                command.replace(at, word.size(), value);
        }
        EXPECT_TRUE(RunQuietly(command)) << command;
        return out;
    }

    TempDir m_dir;
};

struct EncoderCase {
    const char* command;
    int rate;
    bool variableWithoutHeader;  // the warning is all there is to say
};

// clang-format off
const EncoderCase kEncoders[] = {
    {"lame --quiet -b 128 TONE OUT", 44100, false},
    {"lame --quiet -b 320 -m s TONE OUT", 44100, false},
    {"lame --quiet -V 0 TONE OUT", 44100, false},
    {"lame --quiet -V 6 --nohist TONE OUT", 44100, false},
    {"lame --quiet --abr 112 TONE OUT", 44100, false},
    {"lame --quiet -b 64 -m m TONE OUT", 48000, false},
    {"lame --quiet -m d -b 192 TONE OUT", 32000, false},
    {"lame --quiet -t -b 128 TONE OUT", 44100, false},
    {"lame --quiet -t -V 2 TONE OUT", 44100, true},
    {"lame --quiet -p -b 160 TONE OUT", 44100, false},
    {"lame --quiet -p -V 3 TONE OUT", 44100, false},
    {"lame --quiet -p -b 48 -m m TONE OUT", 22050, false},
    {"lame --quiet --resample 22.05 -V 4 TONE OUT", 44100, false},
    {"lame --quiet -b 64 TONE OUT", 24000, false},
    {"lame --quiet --resample 16 -b 8 -m m TONE OUT", 44100, false},
    {"lame --quiet --resample 11.025 -b 32 TONE OUT", 44100, false},
    {"lame --quiet --resample 8 -V 9 TONE OUT", 44100, false},
    {"lame --quiet -p --resample 8 -b 24 TONE OUT", 44100, false},
    {"lame --quiet --freeformat -b 400 TONE OUT", 44100, false},
    {"lame --quiet --freeformat -b 80 TONE OUT", 16000, false},
    {"lame --quiet --add-id3v2 --tt Title --ta Artist -V 2 TONE OUT", 44100, false},
    {"lame --quiet --id3v2-only --pad-id3v2 --tt Title -b 128 TONE OUT", 44100, false},
    {"lame --quiet --id3v2-utf16 --tt Title --tc Comment -b 96 TONE OUT", 44100, false},
    {"twolame --quiet -b 192 TONE OUT", 44100, false},
    {"twolame --quiet -p -b 384 TONE OUT", 48000, false},
    {"twolame --quiet -p -b 128 -m j TONE OUT", 44100, false},
    {"twolame --quiet -p -b 32 -m m TONE OUT", 48000, false},
    {"twolame --quiet -p -b 48 -m m TONE OUT", 32000, false},
    {"twolame --quiet -p -b 64 TONE OUT", 44100, false},
    {"twolame --quiet -p -b 64 -m d TONE OUT", 24000, false},
    {"twolame --quiet -p -b 32 -m m TONE OUT", 16000, false},
    {"twolame --quiet -p --freeformat -b 300 TONE OUT", 44100, false},
    {"twolame --quiet -p -d -E -b 160 TONE OUT", 44100, false},
    {"twolame --quiet -v TONE OUT", 44100, true},
    {"ffmpeg -v error -y -i TONE -c:a libmp3lame -b:a 128k OUT", 44100, false},
    {"ffmpeg -v error -y -i TONE -c:a libmp3lame -q:a 2 -id3v2_version 3 -metadata title=T OUT", 44100, false},
    {"ffmpeg -v error -y -i TONE -c:a libmp3lame -b:a 64k -id3v2_version 4 -write_id3v1 1 -metadata title=T OUT", 22050, false},
    {"ffmpeg -v error -y -i TONE -c:a libmp3lame -b:a 32k -ar 8000 -ac 1 OUT", 44100, false},
    {"ffmpeg -v error -y -i TONE -c:a libmp3lame -b:a 96k -write_xing 0 OUT", 44100, false},
    {"ffmpeg -v error -y -i TONE -f mp2 -c:a mp2 -b:a 192k OUT", 48000, false},
    {"ffmpeg -v error -y -i TONE -f mp2 -c:a mp2 -b:a 48k -ac 1 OUT", 24000, false},
};
// clang-format on

}  // namespace

TEST_F(EncodedChecks, EveryEncodersOutputIsSound)
{
    int index = 0;
    for (const EncoderCase& c : kEncoders) {
        SCOPED_TRACE(c.command);
        const std::string path =
            Encode("out-" + std::to_string(index++) + ".mp3", c.command, c.rate);
        const CheckResult result = CheckFile(path);
        ASSERT_TRUE(result.opened);
        if (c.variableWithoutHeader) {
            EXPECT_EQ(result.verdict, CheckVerdict::Warning) << ProblemLines(result);
            ASSERT_EQ(result.problems.size(), 1u) << ProblemLines(result);
            EXPECT_EQ(result.problems[0].kind, ProblemKind::NoVbrHeader);
        } else {
            EXPECT_EQ(result.verdict, CheckVerdict::Ok) << ProblemLines(result);
        }
        EXPECT_GT(result.facts.frames, 20);
        // The report's walk counts the header frame too.
        CMpegAudioFile record("");
        ASSERT_TRUE(record.Analyze(path));
        const bool headerFrame = result.facts.vbrHeader.kind != VbrHeaderKind::None;
        if (!result.facts.freeFormat) {
            EXPECT_EQ(static_cast<std::int64_t>(record.m_nFrames),
                      result.facts.frames + (headerFrame ? 1 : 0));
        }
        const std::string command = c.command;
        // Free-format Layer II has no table to tell what its CRC covers.
        if (command.find(" -p ") != std::string::npos
            && command.find("freeformat") == std::string::npos) {
            EXPECT_GT(result.facts.crcFramesChecked, 20);
        }
    }
}

// The test helpers' CRC, which the check's own tests trust, is the one real encoders
// write.
TEST_F(EncodedChecks, TheHelpersCrcIsTheEncodersCrc)
{
    for (const char* command :
         {"lame --quiet -p -V 2 TONE OUT", "twolame --quiet -p -b 192 TONE OUT",
          "twolame --quiet -p -b 48 -m m TONE OUT"}) {
        SCOPED_TRACE(command);
        const Bytes bytes = ReadFile(Encode("crc.mp3", command));
        const std::vector<Frame> frames = FramesOf(bytes, 0, false, 0);
        ASSERT_GT(frames.size(), 20u);
        for (const Frame& f : frames) {
            const Bytes frame(bytes.begin() + f.at, bytes.begin() + f.at + f.length);
            ASSERT_EQ(ExpectedFrameCrc(frame), static_cast<std::uint16_t>(frame[4] << 8 | frame[5]))
                << f.at;
        }
    }
}

// Damaged copies of real files: where each problem must be found.
TEST_F(EncodedChecks, DamagedCopiesShowTheRightKindAtTheRightOffset)
{
    struct Source {
        const char* command;
        int rate;
    };
    const Source sources[] = {
        {"lame --quiet -V 2 --add-id3v2 --tt Title TONE OUT", 44100},
        {"lame --quiet -p -b 128 TONE OUT", 44100},
        {"lame --quiet --resample 8 -b 16 -m m TONE OUT", 44100},
        {"twolame --quiet -p -b 192 TONE OUT", 44100},
        {"ffmpeg -v error -y -i TONE -c:a libmp3lame -b:a 64k -id3v2_version 4 OUT", 22050},
    };
    int index = 0;
    for (const Source& source : sources) {
        SCOPED_TRACE(source.command);
        const std::string original =
            Encode("src-" + std::to_string(index++) + ".mp3", source.command, source.rate);
        const CheckResult sound = CheckFile(original);
        ASSERT_EQ(sound.verdict, CheckVerdict::Ok) << ProblemLines(sound);
        const Bytes bytes = ReadFile(original);
        const std::vector<Frame> frames = FramesOf(bytes, sound.facts.audioStart, false, 0);
        ASSERT_GT(frames.size(), 30u);
        const bool header = sound.facts.vbrHeader.kind != VbrHeaderKind::None;
        const FileOffset audioEnd = frames.back().at + frames.back().length;

        auto check = [&](const char* what, const Bytes& copy) {
            static_cast<void>(what);  // named where it is called, for the reader
            return CheckFile(m_dir.Write("damaged.mp3", copy));
        };
        auto has = [](const CheckResult& result, ProblemKind kind, FileOffset at) {
            for (const CheckProblem& p : result.problems)
                if (p.kind == kind && p.offset == at)
                    return true;
            return false;
        };

        // Cut inside a frame past the middle: truncated there, and a stale header.
        const Frame& cutFrame = frames[frames.size() * 3 / 5];
        const Bytes cut(bytes.begin(), bytes.begin() + cutFrame.at + cutFrame.length / 2);
        const CheckResult truncated = check("cut", cut);
        EXPECT_TRUE(has(truncated, ProblemKind::Truncated, cutFrame.at)) << ProblemLines(truncated);
        if (header) {
            EXPECT_TRUE(has(truncated, ProblemKind::StaleVbrHeader, sound.facts.vbrHeaderOffset))
                << ProblemLines(truncated);
        }
        EXPECT_EQ(truncated.verdict, CheckVerdict::Damaged);

        // A zeroed block of 4 KiB that starts inside a frame: the gap runs from the end
        // of that frame to the first frame behind the block.
        const FileOffset zeroStart = frames[frames.size() / 3].at + 5;
        const FileOffset zeroEnd = zeroStart + 4096;
        Bytes zeroed = bytes;
        std::fill(zeroed.begin() + zeroStart, zeroed.begin() + zeroEnd, 0);
        FileOffset gapStart = 0;
        FileOffset gapEnd = 0;
        for (const Frame& f : frames) {
            if (gapStart == 0 && f.at > zeroStart)
                gapStart = f.at;
            if (gapEnd == 0 && f.at >= zeroEnd)
                gapEnd = f.at;
        }
        const CheckResult gap = check("zeroed", zeroed);
        EXPECT_TRUE(has(gap, ProblemKind::Gap, gapStart)) << ProblemLines(gap);
        EXPECT_NE(ProblemLines(gap).find("found again at byte " + check_wording::Number(gapEnd)),
                  std::string::npos)
            << ProblemLines(gap);

        // A bit the CRC covers, in a frame of a protected file.
        if (sound.facts.crcFramesChecked > 0) {
            const Frame& f = frames[frames.size() / 2];
            Bytes flipped = bytes;
            flipped[static_cast<std::size_t>(f.at + 7)] ^= 0x10;
            EXPECT_TRUE(has(check("a changed bit", flipped), ProblemKind::CrcMismatch, f.at));
        }

        // Joined to a copy of itself (tags and all): the second copy's header frame, and
        // its tags between the two as a gap. Without either nothing tells the join.
        const CheckResult twice = check("joined to itself", Concat({bytes, bytes}));
        const auto size = static_cast<FileOffset>(bytes.size());
        if (header) {
            EXPECT_TRUE(has(twice, ProblemKind::JoinedStream, size + sound.facts.audioStart))
                << ProblemLines(twice);
        }
        if (size > audioEnd || sound.facts.audioStart > 0) {
            EXPECT_TRUE(has(twice, ProblemKind::Gap, audioEnd)) << ProblemLines(twice);
        }

        // Joined to a file of another sample rate: the stream changes where it starts.
        const Bytes other =
            ReadFile(Encode("other.mp3", "lame --quiet -b 32 -m m TONE OUT", 16000));
        const Bytes audioOnly(bytes.begin(), bytes.begin() + audioEnd);
        const CheckResult changed = check("joined to another", Concat({audioOnly, other}));
        EXPECT_TRUE(has(changed, ProblemKind::StreamChange, audioEnd)) << ProblemLines(changed);

        // Bytes before the audio (behind the tags) and after it.
        Bytes junk(600);
        for (std::size_t i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<unsigned char>((i * 29 + 3) % 241);
        const auto start = static_cast<std::ptrdiff_t>(sound.facts.audioStart);
        const Bytes before = Concat({Bytes(bytes.begin(), bytes.begin() + start), junk,
                                     Bytes(bytes.begin() + start, bytes.end())});
        EXPECT_TRUE(has(check("junk before", before), ProblemKind::JunkBeforeAudio,
                        sound.facts.audioStart));
        const Bytes after = Concat({audioOnly, junk, Bytes(bytes.begin() + audioEnd, bytes.end())});
        EXPECT_TRUE(has(check("junk after", after), ProblemKind::TrailingData, audioEnd));
    }
}
