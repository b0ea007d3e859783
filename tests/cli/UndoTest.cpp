// SPDX-License-Identifier: MIT
// A batch edit a user can preview and take back, met the way it happens: the real
// program on real folders; a batch killed at many moments and then undone; a file
// another program changed meanwhile; a log cut short or damaged; a dry run that must
// write nothing and exit as the real run would; modification times kept.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "Fixtures.h"
#include "Processes.h"
#include "Programs.h"

namespace {

using fixtures::Bytes;
using fixtures::TagFields;
using RunResult = fixtures::ProgramResult;

Bytes Audio(int frames = 40)
{
    return fixtures::MakeFrames({}, frames);
}

Bytes WithTag(Bytes audio, const TagFields& tag)
{
    fixtures::Append(audio, fixtures::MakeId3v1Tag(tag));
    return audio;
}

class UndoTest : public ::testing::Test {
protected:
    // A folder of files of every kind a write meets: tagged, untagged, in subfolders.
    std::vector<std::string> MakeLibrary(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const std::string name =
                "lib/" + std::to_string(i % 4) + "/" + std::to_string(i) + ".mp3";
            std::filesystem::create_directories(m_dir.File("lib/" + std::to_string(i % 4)));
            const Bytes bytes = i % 3 == 0
                ? Audio(10 + i % 7)
                : WithTag(Audio(10 + i % 7),
                          {"T" + std::to_string(i), "A", "", "1999", "", i % 5, 17});
            paths.push_back(m_dir.Write(name, bytes));
        }
        return paths;
    }

    std::vector<Bytes> Contents(const std::vector<std::string>& paths) const
    {
        std::vector<Bytes> contents;
        for (const std::string& path : paths)
            contents.push_back(fixtures::ReadFile(path));
        return contents;
    }

    fixtures::TempDir m_dir;
};

// Killed at many moments, from its start to after its last write:
// whatever the batch got to, the undo gives every file back its bytes, and a record cut
// short by the kill is named and skipped, never half applied. The moments are the
// batch's own writes to the files of one subfolder, seen through inotify, so that the
// kills meet the batch in the middle on a fast machine as on a slow one.
TEST_F(UndoTest, ABatchKilledAtAnyMomentIsUndoneWhole)
{
    const std::vector<std::string> paths = MakeLibrary(120);
    const std::vector<Bytes> original = Contents(paths);
    fixtures::PathWatch fileWrites(m_dir.File("lib/0"), IN_MODIFY);  // 30 of the files
    ASSERT_TRUE(fileWrites.IsWatching());
    int killedPartWay = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        while (fileWrites.HasEvent()) {  // the last round's undo
        }
        const std::string log = m_dir.File("undo-" + std::to_string(round) + ".log");
        fixtures::ChildSetup setup;
        setup.argv = {QUORVANE_CLI_PATH, "--undo-log", log, "--title",
                      "Batch",           "--track",    "9", m_dir.File("lib")};
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        setup.err = devNull;
        const pid_t pid = fixtures::StartChild(setup);
        ::close(devNull);
        ASSERT_GT(pid, 0);
        // At once, then after the first, second, ... write there, and last after them all;
        // a batch done by then is killed after its end.
        const int writes = round == 11 ? 1000 : round;
        for (int seen = 0; seen < writes && fileWrites.WaitForEvent(2); ++seen) {
        }
        ::kill(pid, SIGKILL);
        const int status = fixtures::WaitForChild(pid);
        if (status == 128 + SIGKILL && Contents(paths) != original)
            ++killedPartWay;

        const RunResult undone = RunCli({"--undo", log});

        EXPECT_TRUE(Contents(paths) == original) << undone.err;
        // A run killed before it made its log leaves none to undo.
        if (fixtures::FileExists(log)) {
            EXPECT_TRUE(undone.status == 0 || undone.err.find("cut short") != std::string::npos)
                << undone.err;
        }
    }
    // Kills in the middle of a batch are what the test is for.
    EXPECT_GT(killedPartWay, 0);
}

TEST_F(UndoTest, AFileChangedSinceIsLeftAloneAndNamed)
{
    const std::string changed =
        m_dir.Write("changed.mp3", WithTag(Audio(), {"Old", "", "", "", "", 0, 4}));
    const std::string kept =
        m_dir.Write("kept.mp3", WithTag(Audio(), {"Old", "", "", "", "", 0, 4}));
    const Bytes original = fixtures::ReadFile(kept);
    const std::string log = m_dir.File("undo.log");
    ASSERT_EQ(RunCli({"--undo-log", log, "--title", "New", changed, kept}).status, 0);
    ASSERT_EQ(RunCli({"--artist", "Another program", changed}).status, 0);
    const Bytes changedSince = fixtures::ReadFile(changed);

    const RunResult undone = RunCli({"--undo", log});

    EXPECT_EQ(fixtures::ReadFile(changed), changedSince);
    EXPECT_EQ(fixtures::ReadFile(kept), original);
    EXPECT_NE(undone.err.find("'" + std::filesystem::absolute(changed).string()
                              + "': left alone: changed since it was written"),
              std::string::npos)
        << undone.err;
    EXPECT_EQ(undone.status, 1);
}

// Two runs into one log, the second over the first's writes: newest first, each record
// puts back what its run found, so the files end as the first run found them.
TEST_F(UndoTest, SeveralRunsInOneLogAreUndoneNewestFirst)
{
    const std::vector<std::string> paths = MakeLibrary(8);
    const std::vector<Bytes> original = Contents(paths);
    const std::string log = m_dir.File("undo.log");
    ASSERT_EQ(RunCli({"--undo-log", log, "--title", "First", m_dir.File("lib")}).status, 0);
    ASSERT_EQ(RunCli({"--undo-log", log, "--remove", m_dir.File("lib")}).status, 0);
    ASSERT_EQ(RunCli({"--undo-log", log, "--genre", "Pop", m_dir.File("lib")}).status, 0);

    const RunResult undone = RunCli({"--undo", log});

    EXPECT_EQ(undone.err, "");
    EXPECT_EQ(undone.status, 0);
    EXPECT_TRUE(Contents(paths) == original);
}

TEST_F(UndoTest, ADamagedOrForeignLogIsReportedAndNeverHalfApplied)
{
    const std::string first = m_dir.Write("first.mp3", Audio());
    const std::string second = m_dir.Write("second.mp3", Audio());
    const std::string log = m_dir.File("undo.log");
    ASSERT_EQ(RunCli({"--undo-log", log, "--title", "New", first, second}).status, 0);
    const Bytes written = fixtures::ReadFile(log);
    // The log's lines: the version, then one record a file, in the order the writes were
    // made. The damage goes to the record of `second`, moved to the end.
    const std::string text(written.begin(), written.end());
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u);
    std::string hexPath;
    for (const char c : std::filesystem::absolute(second).string()) {
        static constexpr char kHex[] = "0123456789abcdef";
        hexPath += kHex[static_cast<unsigned char>(c) >> 4];
        hexPath += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    if (lines[1].find(hexPath) != std::string::npos)
        std::swap(lines[1], lines[2]);
    ASSERT_NE(lines[2].find(hexPath), std::string::npos);
    const std::string firstPart = lines[0] + "\n" + lines[1] + "\n";
    std::string changedByte = lines[2];
    changedByte[20] = changedByte[20] == '0' ? '1' : '0';

    const struct {
        const char* name;
        std::string log;
        std::string err;  // a part of what is said
        bool firstBack, secondBack;
    } cases[] = {
        {"the last record cut short", firstPart + lines[2].substr(0, 100),
         "record 2: it is cut short", true, false},
        {"a byte of a record changed", firstPart + changedByte + "\n",
         "record 2: its check does not match", true, false},
        {"another version", "quorvane-undo 2\n" + lines[1] + "\n" + lines[2] + "\n",
         "a version this program does not read", false, false},
        {"not a log at all", "hello\n", "no undo log of this program", false, false},
    };
    const Bytes audio = Audio();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunCli({"--title", "New", first, second}).status, 0);
        const Bytes edited = fixtures::ReadFile(first);
        const std::string damaged = m_dir.Write("damaged.log", Bytes(c.log.begin(), c.log.end()));

        const RunResult undone = RunCli({"--undo", damaged});

        EXPECT_NE(undone.err.find(c.err), std::string::npos) << undone.err;
        EXPECT_EQ(undone.status, 1);
        EXPECT_EQ(fixtures::ReadFile(first), c.firstBack ? audio : edited);
        EXPECT_EQ(fixtures::ReadFile(second), c.secondBack ? audio : edited);
        // Back to the edited state for the next case.
        for (const std::string& path : {first, second})
            m_dir.Write(std::filesystem::path(path).filename().string(), edited);
    }
}

// Whatever the real run would refuse, the dry run refuses with the same words and status;
// what it would write, it shows; and no file's bytes or times change.
TEST_F(UndoTest, ADryRunWritesNothingAndExitsAsTheRealRunWould)
{
    std::filesystem::create_directories(m_dir.File("lib"));
    const std::string tagged =
        m_dir.Write("lib/tagged.mp3", WithTag(Audio(), {"Old", "", "", "", "", 0, 17}));
    const std::string untagged = m_dir.Write("lib/untagged.mp3", Audio());
    const std::string lib = m_dir.File("lib");
    const std::string missing = m_dir.File("missing.mp3");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {"fields",
         {"--title", "New", "--genre", "pop", lib},
         tagged + ": title \"Old\" \u2192 \"New\"; genre Rock \u2192 Pop\n" + untagged
             + ": a tag would be added: title \"\" \u2192 \"New\"; genre none \u2192 Pop\n",
         0},
        {"no change", {"--title", "Old", tagged}, tagged + ": no change\n", 0},
        {"removal",
         {"--remove", lib},
         tagged + ": the tag would be removed\n" + untagged + ": no change (it has no tag)\n",
         0},
        {"as JSON",
         {"--json", "--title", "New", tagged},
         "{\"path\":\"" + tagged
             + "\",\"dry_run\":{\"change\":\"write\",\"fields\":{\"title\":{\"old\":\"Old\","
               "\"new\":\"New\"}}}}\n",
         0},
        {"a missing file",
         {"--title", "New", tagged, missing},
         tagged + ": title \"Old\" \u2192 \"New\"\n",
         1},
        {"a bad value", {"--genre", "Rokc", tagged}, tagged + ": no change\n", 2},
    };
    const Bytes taggedBefore = fixtures::ReadFile(tagged);
    const Bytes untaggedBefore = fixtures::ReadFile(untagged);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const std::string& path : {tagged, untagged})
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), old, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> dry = {"--dry-run"};
        dry.insert(dry.end(), c.args.begin(), c.args.end());
        std::vector<std::string> real = c.args;
        if (real.front() == "--json")
            real.erase(real.begin());

        const RunResult preview = RunCli(dry);

        EXPECT_EQ(preview.out, c.out);
        EXPECT_EQ(preview.status, c.status);
        EXPECT_EQ(fixtures::ReadFile(tagged), taggedBefore);
        EXPECT_EQ(fixtures::ReadFile(untagged), untaggedBefore);
        for (const std::string& path : {tagged, untagged}) {
            struct stat st {};
            ASSERT_EQ(0, ::stat(path.c_str(), &st));
            EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << path;
        }
        if (c.status != 0) {
            const RunResult refused = RunCli(real);
            EXPECT_EQ(preview.err, refused.err);
            EXPECT_EQ(preview.status, refused.status);
        }
    }
}

TEST_F(UndoTest, KeepMtimeSetsTheTimeBackAndWithoutItTheTimeMoves)
{
    const timespec old[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "--keep-mtime" : "without");
        const std::string path = m_dir.Write("song.mp3", Audio());
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), old, 0));
        std::vector<std::string> args = {"--title", "New", path};
        if (keep)
            args.insert(args.begin(), "--keep-mtime");

        const RunResult run = RunCli(args);

        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fixtures::ReadFile(path), WithTag(Audio(), {"New", "", "", "", "", 0, 255}));
        struct stat st {};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        EXPECT_EQ(st.st_mtim.tv_sec == 1000000000 && st.st_mtim.tv_nsec == 123456789, keep);
    }
}

}  // namespace
