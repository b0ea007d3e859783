// SPDX-License-Identifier: MIT
// quorvane-cli --check end to end: the real program over a folder of sound, odd and
// damaged files made here, with several workers; its lines, --bad-only, its JSON, the
// summary on a real terminal and the exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "Fixtures.h"
#include "Programs.h"
#include "StreamFixtures.h"

namespace {

using fixtures::Bytes;
using RunResult = fixtures::ProgramResult;

class CheckCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir.File("lib/sub"));
        const Bytes frames = fixtures::MakeFrames({}, 200);  // 417 bytes each
        Bytes tagged = fixtures::MakeId3v2Tag(fixtures::Zeros(3000));
        fixtures::Append(tagged, frames);
        fixtures::Append(tagged, fixtures::MakeId3v1Tag({"T", "A", "", "", "", 1, 17}));
        m_ok = {m_dir.Write("lib/a-sound.mp3", frames), m_dir.Write("lib/b-tagged.mp3", tagged)};
        // Cut 217 bytes off: its last frame, at 199 × 417 = 82,983, keeps 200 of its bytes.
        m_cut = m_dir.Write("lib/c-cut.mp3", Bytes(frames.begin(), frames.end() - 217));
        Bytes gap(frames.begin(), frames.begin() + 417 * 100);
        fixtures::Append(gap, fixtures::Zeros(4096));
        gap.insert(gap.end(), frames.begin() + 417 * 100, frames.end());
        m_gap = m_dir.Write("lib/sub/d-gap.mp3", gap);
        m_flac = m_dir.Write("lib/sub/e-flac.mp3", Bytes{'f', 'L', 'a', 'C', 0, 0, 0, 34});
    }

    fixtures::TempDir m_dir;
    std::vector<std::string> m_ok;
    std::string m_cut, m_gap, m_flac;
};

TEST_F(CheckCliTest, EachFileGetsItsVerdictAndDamageMakesTheStatusThree)
{
    const RunResult run = RunCli({"-j", "4", "--check", m_dir.File("lib")});

    const std::string expected = m_ok[0] + ": ok\n" + m_ok[1] + ": ok\n" + m_cut
        + ": damaged: the last frame at byte 82,983 is 200 of 417 bytes; the file ends inside it\n"
        + m_gap
        + ": damaged: 4,096 bytes at byte 41,700 between two frames are not audio (all zeros); "
          "the stream is found again at byte 45,796\n"
        + m_flac + ": damaged: the file holds no MPEG audio: it is a FLAC file\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 3);

    const RunResult sound = RunCli({"--check", m_ok[0], m_ok[1]});
    EXPECT_EQ(sound.out, m_ok[0] + ": ok\n" + m_ok[1] + ": ok\n");
    EXPECT_EQ(sound.status, 0);

    // A file that cannot be read is named on standard error, and a run without damage
    // then ends with 1; damage found elsewhere still makes it 3.
    const std::string missing = m_dir.File("missing.mp3");
    const RunResult unread = RunCli({"--check", m_ok[0], missing});
    EXPECT_EQ(unread.err, "quorvane-cli: '" + missing + "': no such file\n");
    EXPECT_EQ(unread.status, 1);
    EXPECT_EQ(RunCli({"--check", m_cut, missing}).status, 3);
}

TEST_F(CheckCliTest, BadOnlyAndJsonGiveTheSameProblems)
{
    const RunResult bad = RunCli({"-j", "3", "--check", "--bad-only", m_dir.File("lib")});
    EXPECT_EQ(bad.out.find(": ok"), std::string::npos);
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 3);
    EXPECT_EQ(bad.status, 3);

    const RunResult json = RunCli({"-j", "3", "--check", "--json", m_dir.File("lib")});
    std::istringstream lines(json.out);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0]["path"], m_ok[0]);
    EXPECT_EQ(objects[0]["check"]["verdict"], "ok");
    EXPECT_EQ(objects[0]["check"]["problems"], nlohmann::json::array());
    EXPECT_EQ(objects[0]["check"]["frames"], 200);
    const nlohmann::json& cut = objects[2]["check"]["problems"];
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0]["kind"], "truncated");
    EXPECT_EQ(cut[0]["offset"], 82983);
    EXPECT_EQ(objects[3]["check"]["problems"][0]["kind"], "gap");
    EXPECT_EQ(objects[3]["check"]["problems"][0]["offset"], 41700);
    EXPECT_EQ(objects[4]["check"]["problems"][0]["kind"], "not-mpeg");
    EXPECT_EQ(json.status, 3);
}

// A file of very many gaps: a line names the first problems and counts the rest, the
// JSON keeps the first hundred gaps and counts the others by kind. (399 gaps between
// its 400 runs of frames, and the zeros behind the last one are trailing data.)
TEST_F(CheckCliTest, AFileOfManyProblemsIsSaidInOneLine)
{
    Bytes many;
    const Bytes frame = fixtures::MakeFrames({}, 3);
    for (int i = 0; i < 400; ++i) {
        fixtures::Append(many, frame);
        fixtures::Append(many, fixtures::Zeros(50));
    }
    const std::string path = m_dir.Write("many.mp3", many);

    const RunResult line = RunCli({"--check", path});
    const RunResult json = RunCli({"--check", "--json", path});

    EXPECT_NE(line.out.find("; and 397 more problems\n"), std::string::npos) << line.out;
    EXPECT_EQ(std::count(line.out.begin(), line.out.end(), '\n'), 1);
    const nlohmann::json check = nlohmann::json::parse(json.out)["check"];
    EXPECT_EQ(check["problems"].size(), 101u);
    EXPECT_EQ(check["more_problems"]["gap"], 299);
}

TEST_F(CheckCliTest, ATerminalGetsTheProgressAndTheSummary)
{
    fixtures::ProgramRun onTerminal;
    onTerminal.err = fixtures::Stream::Terminal;
    const RunResult run = RunCli({"-j", "4", "--check", m_dir.File("lib")}, onTerminal);

    const std::regex summary(
        "quorvane-cli: 5 files: 2 ok, 0 warnings, 3 damaged, [^,]+, [0-9.]+ s\n$");
    EXPECT_TRUE(std::regex_search(run.terminal, summary)) << run.terminal;
    EXPECT_EQ(run.status, 3);
}

TEST_F(CheckCliTest, CheckGoesWithNoEditAndBadOnlyWithNothingElse)
{
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--check", "--title", "X"}, "--check excludes --title"},
        {{"--check", "--remove"}, "--check excludes --remove"},
        {{"--bad-only"}, "--bad-only: goes with --check"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(m_ok[0]);
        const RunResult run = RunCli(args);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.status, 2);
    }
}

}  // namespace
