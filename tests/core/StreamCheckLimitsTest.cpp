// SPDX-License-Identifier: MIT
// The stream check's bounds and its file access: a file of a million gaps keeps the
// first problems and counts the rest, a read that fails ends the check with a read
// error, and every file system gives the same result.

#include <gtest/gtest.h>

#include <string>

#include "CheckWording.h"
#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "NativeFileSystem.h"
#include "RecordingFileSystem.h"
#include "RepeatingFileSystem.h"
#include "StreamCheck.h"
#include "StreamFixtures.h"

using namespace fixtures;

namespace {

constexpr FileOffset kFrame = 417;

std::int64_t Kept(const CheckResult& result, ProblemKind kind)
{
    std::int64_t n = 0;
    for (const CheckProblem& p : result.problems)
        n += p.kind == kind ? 1 : 0;
    return n;
}

// Files with something of everything: tags, header frames, gaps, CRCs, a cut end.
std::vector<Bytes> MixedFiles()
{
    FrameFields crc;
    crc.crc = true;
    InfoFrameFields info;
    info.frames = 400;
    info.bytes = 1000000;
    Bytes gaps = Concat({MakeId3v2TagOf(3, Zeros(300)), MakeInfoFrame({}, info)});
    for (int i = 0; i < 300; ++i) {
        FrameFields f;
        f.bitrateIndex = 1 + i % 14;
        Append(gaps, MakeFrame(f));
        if (i % 40 == 39)
            Append(gaps, Zeros(static_cast<std::size_t>(i) * 11));
    }
    Append(gaps, MakeApeTag({{"Title", "t"}}));
    Bytes damagedCrc = MakeProtectedFrames(crc, 700);  // over two read buffers
    damagedCrc.at(350 * kFrame + 10) ^= 0x08;
    Bytes cut = MakeFrames({}, 900);
    cut.resize(cut.size() - 100);
    return {gaps, damagedCrc, cut, Concat({Zeros(70000), MakeFrames({}, 5)}), Bytes(3000, 'x')};
}

}  // namespace

// A million one-byte gaps between frames of 72 bytes (MPEG 2.5 Layer III at 8 kbit/s
// and 8000 Hz): the first hundred are kept, the rest counted, the verdict stands.
TEST(StreamCheckLimits, AMillionGapsKeepTheFirstHundredAndCountTheRest)
{
    FrameFields small;
    small.version = Version::Mpeg25;
    small.bitrateIndex = 1;
    small.sampleRateIndex = 2;
    const Bytes frame = MakeFrame(small);
    ASSERT_EQ(frame.size(), 72u);
    const Bytes unit = Concat({frame, frame, Zeros(1)});
    constexpr std::int64_t kUnits = 1000000;
    RepeatingFileSystem files(unit, kUnits * static_cast<FileOffset>(unit.size()));
    const CheckResult result = CheckFile("gaps.mp3", files);

    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.verdict, CheckVerdict::Damaged);
    EXPECT_EQ(Kept(result, ProblemKind::Gap), static_cast<std::int64_t>(kMaxKeptProblems));
    // The last unit's zero byte ends the file: trailing data, not a gap.
    EXPECT_EQ(Kept(result, ProblemKind::TrailingData), 1);
    EXPECT_EQ(result.problems.size(), kMaxKeptProblems + 1);
    EXPECT_EQ(result.Dropped(ProblemKind::Gap),
              kUnits - 1 - static_cast<std::int64_t>(kMaxKeptProblems));
    EXPECT_EQ(result.problems[0].offset, 144);
    EXPECT_EQ(result.problems[1].offset, 289);
    EXPECT_EQ(result.facts.frames, 2 * kUnits);
}

TEST(StreamCheckLimits, TheOnceAFileProblemsAreKeptBeyondTheLimit)
{
    Bytes bytes = MakeFrames({}, 2);
    for (int i = 0; i < 150; ++i)
        Append(bytes, Concat({Zeros(7), MakeFrames({}, 2)}));
    bytes.resize(bytes.size() - 100);
    const CheckResult result = CheckBytes(bytes);
    EXPECT_EQ(Kept(result, ProblemKind::Gap), static_cast<std::int64_t>(kMaxKeptProblems));
    EXPECT_EQ(result.Dropped(ProblemKind::Gap), 50);
    EXPECT_EQ(Kept(result, ProblemKind::Truncated), 1);
    EXPECT_EQ(result.problems.back().kind, ProblemKind::Truncated);  // in file order
}

TEST(StreamCheckLimits, AReadThatFailsEndsTheCheckWithAReadError)
{
    const Bytes bytes = MixedFiles().front();
    MemoryFileSystem memory;
    memory.files["a.mp3"] = bytes;
    for (std::int64_t failing = 1; failing <= 12; ++failing) {
        SCOPED_TRACE(failing);
        RecordingFileSystem files(memory);
        files.FailCall(FileCall::Read, failing);
        const CheckResult result = CheckFile("a.mp3", files);
        ASSERT_TRUE(result.opened);
        if (files.calls.reads < failing)
            continue;  // the check needed fewer reads
        EXPECT_EQ(result.verdict, CheckVerdict::Damaged);
        ASSERT_EQ(Kept(result, ProblemKind::ReadError), 1);
        for (const CheckProblem& p : result.problems) {
            if (p.kind == ProblemKind::ReadError) {
                EXPECT_EQ(p.text,
                          "the file could not be read at byte " + check_wording::Number(p.offset)
                              + "; the rest of it was not checked");
            }
        }
    }
    RecordingFileSystem files(memory);
    files.FailCall(FileCall::Seek, 1);  // learning the size
    const CheckResult result = CheckFile("a.mp3", files);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].kind, ProblemKind::ReadError);
    EXPECT_EQ(files.calls.closes, 1);
}

TEST(StreamCheckLimits, EveryFileSystemGivesTheSameResult)
{
    const TempDir dir;
    for (const Bytes& bytes : MixedFiles()) {
        SCOPED_TRACE(bytes.size());
        const std::string path = dir.Write("a.mp3", bytes);
        const CheckResult onDisk = CheckFile(path);
        MemoryFileSystem memory;
        memory.files[path] = bytes;
        const CheckResult inMemory = CheckFile(path, memory);
        RecordingFileSystem readByRead(memory);  // every look a read and a seek back
        const CheckResult recorded = CheckFile(path, readByRead);
        EXPECT_TRUE(SameCheck(onDisk, inMemory));
        EXPECT_TRUE(SameCheck(onDisk, recorded));
        EXPECT_GT(readByRead.calls.reads, 0);
        EXPECT_EQ(readByRead.calls.closes, 1);
    }
}

TEST(StreamCheckLimits, TheMixedFilesAreWhatTheySeem)
{
    const std::vector<Bytes> files = MixedFiles();
    const CheckResult gaps = CheckBytes(files[0]);
    EXPECT_EQ(Kept(gaps, ProblemKind::Gap), 7);
    EXPECT_EQ(Kept(gaps, ProblemKind::StaleVbrHeader), 1);
    const CheckResult crc = CheckBytes(files[1]);
    EXPECT_EQ(Kept(crc, ProblemKind::CrcMismatch), 1);
    EXPECT_EQ(crc.facts.crcFramesChecked, 700);
    EXPECT_EQ(Kept(CheckBytes(files[2]), ProblemKind::Truncated), 1);
    EXPECT_EQ(Kept(CheckBytes(files[3]), ProblemKind::JunkBeforeAudio), 1);
    EXPECT_EQ(Kept(CheckBytes(files[4]), ProblemKind::NotMpeg), 1);
}
