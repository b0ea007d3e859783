// SPDX-License-Identifier: MIT
// quorvane-cli over a whole library: folders walked in name order, several workers whose
// output keeps that order, the progress line on a real terminal and never into a pipe,
// and the writing options over every file found. The built binary runs on trees made
// here; its output is compared byte for byte with what single files give.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "Fixtures.h"
#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "Processes.h"
#include "Programs.h"

namespace {

using fixtures::Bytes;

using RunResult = fixtures::ProgramResult;
using fixtures::Stream;

// What the program shows for a file without a tag.
std::string ShownUntagged(const std::string& path)
{
    CMpegAudioFile record("");
    const bool opened = record.Analyze(path);
    return WithLf(BuildInfoReport(record, opened, path)) + "No ID3v1 tag.\n";
}

// The text reports of `paths`, separated by blank lines, as one run over them prints.
std::string ShownInTurn(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : "\n") + ShownUntagged(path);
    return text;
}

Bytes Frames(int count)
{
    return fixtures::MakeFrames({}, count);
}

class LibraryTest : public ::testing::Test {
protected:
    // A tree that sits on the walk's edges. Upper case sorts before lower case (bytes),
    // and the folder "a" before the file "a.mp3" (a name before its longer forms).
    // Returns the files a walk must find, in order; `others` gets those only
    // --all-files takes.
    std::vector<std::string> MakeTree(std::vector<std::string>& allFiles,
                                      const std::string& root = "lib") const
    {
        const std::string lib = m_dir.MakeFolder(root);
        m_dir.Write(root + "/notes.txt", Frames(3));
        m_dir.Write(root + "/a.mp3", Frames(40));
        m_dir.Write(root + "/B.mp3", Frames(41));
        m_dir.Write(root + "/a/x.MP2", Frames(42));
        m_dir.Write(root + "/a/y.txt", Frames(43));
        m_dir.Write(root + "/b.Mpa", Frames(44));
        m_dir.Write(root + "/c.mp1", Frames(45));
        m_dir.Write(root + "/z/deep/er/song.mp3", Frames(46));
        m_dir.Link(".", root + "/loop");           // a loop through a link to its own folder
        m_dir.Link("../..", root + "/z/deep/up");  // and one to a folder above
        m_dir.Link("a.mp3", root + "/link.mp3");   // a link to a file is that file
        m_dir.Link("a", root + "/folder.mp3");     // a link to a folder, named like a file
        m_dir.MakeFolder(root + "/empty");
        EXPECT_EQ(0, ::mkfifo(m_dir.File(root + "/pipe.mp3").c_str(), 0600));  // not a file
        const auto in = [&](const char* name) { return lib + "/" + name; };
        allFiles = {in("B.mp3"),    in("a/x.MP2"),   in("a/y.txt"),
                    in("a.mp3"),    in("b.Mpa"),     in("c.mp1"),
                    in("link.mp3"), in("notes.txt"), in("z/deep/er/song.mp3")};
        return {in("B.mp3"),    in("a/x.MP2"),           in("a.mp3"), in("b.Mpa"), in("c.mp1"),
                in("link.mp3"), in("z/deep/er/song.mp3")};
    }

    fixtures::TempDir m_dir;
};

TEST_F(LibraryTest, AFolderIsWalkedInNameOrderTakingMpegAudioNamesAndNotFollowingFolderLinks)
{
    std::vector<std::string> allFiles;
    const std::vector<std::string> found = MakeTree(allFiles);
    const std::string lib = m_dir.File("lib");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> shown;
    } cases[] = {
        {"a folder", {lib}, found},
        {"every file", {"--all-files", lib}, allFiles},
        {"a folder written with a slash", {lib + "/"}, found},
        // A name on the command line is always taken, and a link there is followed.
        {"a file of another name, then the folder",
         {lib + "/notes.txt", lib + "/a"},
         {lib + "/notes.txt", lib + "/a/x.MP2"}},
        {"a link to a folder given by name", {lib + "/folder.mp3"}, {lib + "/folder.mp3/x.MP2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back("--json");

        const RunResult text = RunCli(c.args);
        const RunResult json = RunCli(args);

        EXPECT_EQ(text.out, ShownInTurn(c.shown));
        EXPECT_EQ(JsonPaths(json.out), c.shown);
        EXPECT_EQ(text.err + json.err, "");
        EXPECT_EQ(text.status + json.status, 0);
    }
}

// Files of falling sizes, so that later ones finish first on several workers; some hold
// no frame, and a missing file at the end fails.
TEST_F(LibraryTest, AnyNumberOfWorkersGivesTheBytesOfOneFileAtATime)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "lib/%02d/%02d.mp3", i / 10, i);
        paths.push_back(m_dir.Write(name, i % 7 == 3 ? Bytes{'x'} : Frames(2000 - 30 * i)));
    }
    const std::string lib = m_dir.File("lib");
    const std::string missing = m_dir.File("missing.mp3");

    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "JSON" : "text");
        // The same files one process each: what "exactly as for single files" means.
        std::string single;
        std::string singleErr;
        for (const std::string& path : paths) {
            const RunResult one = RunCli(json ? std::vector<std::string>{"--json", path}
                                              : std::vector<std::string>{path});
            single += (json || single.empty() ? "" : "\n") + one.out;
            singleErr += one.err;
        }
        const RunResult missingAlone = RunCli(json ? std::vector<std::string>{"--json", missing}
                                                   : std::vector<std::string>{missing});
        for (const char* workers : {"1", "2", "8", "61"}) {
            SCOPED_TRACE(workers);
            std::vector<std::string> args{"-j", workers, lib, missing};
            if (json)
                args.push_back("--json");

            const RunResult run = RunCli(args);

            EXPECT_EQ(run.out, single + missingAlone.out);
            EXPECT_EQ(run.err, singleErr + missingAlone.err);
            EXPECT_EQ(run.status, 1);
        }
    }
}

// Root reads every folder whatever its mode, so as root the program runs as nobody, from
// a copy of it that nobody may run.
TEST_F(LibraryTest, AnUnreadableFolderIsReportedAndTheWalkGoesOn)
{
    const std::string before = m_dir.Write("lib/a/1.mp3", Frames(10));
    m_dir.Write("lib/b/hidden.mp3", Frames(11));
    const std::string after = m_dir.Write("lib/c/2.mp3", Frames(12));
    const std::string locked = m_dir.File("lib/b");
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0));
    // The files it can read, it may write too: the folder alone stops the write.
    for (const std::string& file : {before, after})
        ASSERT_EQ(0, ::chmod(file.c_str(), 0666));

    fixtures::ProgramRun asUser;
    std::string why;
    RunUnprivileged(m_dir.Path(), asUser, why);
    if (!why.empty())
        GTEST_SKIP() << "cannot run the program as an unprivileged user: " << why;
    const Bytes beforeBytes = fixtures::ReadFile(before);
    const std::string refused =
        "quorvane-cli: '" + locked + "': cannot be read: Permission denied\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"shown", {m_dir.File("lib")}, ShownInTurn({before, after}), refused, 1},
        // Writing to a part of what was asked for would leave the library half changed.
        {"written",
         {"--artist", "X", m_dir.File("lib")},
         "",
         refused + "quorvane-cli: nothing was written\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunCli(c.args, asUser);

        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(fixtures::ReadFile(before), beforeBytes);
    }
    ::chmod(locked.c_str(), 0700);  // so that the folder can be removed
}

// The line is "\r" and the text; it is taken away with "\r", spaces and "\r".
const std::regex kProgressLine("\rquorvane-cli: [0-9]+ of [0-9]+ files, [^\r\n]*");
const std::regex kClearedLine("\r +\r");
const std::regex kSummary(
    "quorvane-cli: ([0-9]+) files, ([0-9]+) frames, ([0-9:]+) playing time, "
    "([^,]+), ([0-9]+) failed, [0-9]+\\.[0-9]{2} s\n");

TEST_F(LibraryTest, ATerminalOnStandardErrorGetsAProgressLineAndASummary)
{
    m_dir.Write("lib/1.mp3", Frames(1000));  // 0:26
    m_dir.Write("lib/2.mp3", Frames(2000));  // 0:52
    m_dir.Write("lib/3.mp3", Bytes{'x'});    // opens, but holds no frame
    const std::string lib = m_dir.File("lib");
    const RunResult plain = RunCli({lib});

    fixtures::ProgramRun onTerminal;
    onTerminal.err = Stream::Terminal;
    const RunResult run = RunCli({lib}, onTerminal);

    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.status, 0);
    std::smatch progress;
    ASSERT_TRUE(std::regex_search(run.terminal, progress, kProgressLine)) << run.terminal;
    EXPECT_EQ(progress.position(), 0) << "the line is shown from the start";
    const std::string rest =
        std::regex_replace(std::regex_replace(run.terminal, kProgressLine, ""), kClearedLine, "");
    std::smatch summary;
    ASSERT_TRUE(std::regex_match(rest, summary, kSummary)) << rest;
    EXPECT_EQ(summary[1], "3");
    EXPECT_EQ(summary[2], "3000");
    EXPECT_EQ(summary[3], "1:18");
    EXPECT_EQ(summary[4], "1.2 MiB");  // 3000 frames of 417 bytes and one byte
    EXPECT_EQ(summary[5], "0");
}

// With standard output on the same screen, the line is taken away before each report, so
// what remains is the reports and the summary, nothing broken into them.
TEST_F(LibraryTest, ReportsOnTheSameTerminalAreNotMixedWithTheLine)
{
    for (int i = 0; i < 20; ++i)
        m_dir.Write("lib/" + std::to_string(10 + i) + ".mp3", Frames(500 + i));
    m_dir.Write("lib/bad.mp3", Bytes{});
    const std::string missing = m_dir.File("missing.mp3");
    const std::string lib = m_dir.File("lib");
    const RunResult plain = RunCli({"-j", "4", lib, missing});

    fixtures::ProgramRun onTerminal;
    onTerminal.out = Stream::Terminal;
    onTerminal.err = Stream::Terminal;
    const RunResult run = RunCli({"-j", "4", lib, missing}, onTerminal);

    EXPECT_EQ(run.status, 1);
    const std::string rest =
        std::regex_replace(std::regex_replace(run.terminal, kProgressLine, ""), kClearedLine, "");
    const std::string shown = plain.out + plain.err;  // the error line comes last here
    ASSERT_GE(rest.size(), shown.size());
    EXPECT_EQ(rest.substr(0, shown.size()), shown);
    std::smatch summary;
    const std::string closing = rest.substr(shown.size());
    ASSERT_TRUE(std::regex_match(closing, summary, kSummary)) << closing;
    EXPECT_EQ(summary[1], "22");
    EXPECT_EQ(summary[5], "1");
}

TEST_F(LibraryTest, APipeOrAFileGetsNoProgressAndNoSummary)
{
    m_dir.Write("lib/1.mp3", Frames(1000));
    const std::string missing = m_dir.File("missing.mp3");
    for (const Stream stream : {Stream::Pipe, Stream::Caught}) {
        SCOPED_TRACE(stream == Stream::Pipe ? "pipe" : "file");
        fixtures::ProgramRun toStream;
        toStream.err = stream;

        const RunResult run = RunCli({m_dir.File("lib"), missing}, toStream);

        EXPECT_EQ(run.err, "Error reading MP3 information from file '" + missing + "'.\n");
        EXPECT_EQ(run.out, ShownUntagged(m_dir.File("lib/1.mp3")));
        EXPECT_EQ(run.status, 1);
    }
}

// Every file a folder holds gets the change, exactly as the same command on each file
// alone gives; one wrong value, and no file of the folder is touched.
TEST_F(LibraryTest, WritingOptionsApplyToEveryFileFoundUnderTheRulesOfOneFile)
{
    std::vector<std::string> unused;
    MakeTree(unused);
    MakeTree(unused, "copy");
    const std::string lib = m_dir.File("lib");
    const std::string copy = m_dir.File("copy");
    const auto files = [](const std::string& root) {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && !entry.is_symlink())
                paths.push_back(entry.path().lexically_relative(root).string());
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const std::vector<std::string> names = files(lib);
    std::vector<Bytes> original;
    for (const std::string& name : names)
        original.push_back(fixtures::ReadFile(lib + "/" + name));

    const RunResult refused = RunCli({"--artist", "X", "--genre", "Rokc", lib});

    // link.mp3 leads to a.mp3 beside it: one file, written once.
    const std::string once =
        "quorvane-cli: '" + lib + "/link.mp3': skipped: the same file as '" + lib + "/a.mp3'\n";
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "quorvane-cli: --genre: unknown genre \"Rokc\"; --list-genres shows the names and "
              "numbers\n"
                  + once + "quorvane-cli: nothing was written\n");
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(fixtures::ReadFile(lib + "/" + names[i]), original[i]) << names[i];

    const RunResult written = RunCli({"--artist", "X", "--track", "3", lib});
    std::vector<std::string> alone{"--artist", "X", "--track", "3"};
    for (const char* name :
         {"B.mp3", "a/x.MP2", "a.mp3", "b.Mpa", "c.mp1", "link.mp3", "z/deep/er/song.mp3"})
        alone.push_back(copy + "/" + std::string(name));
    const RunResult each = RunCli(alone);

    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.err, once);
    EXPECT_EQ(each.status, 0);
    ASSERT_EQ(files(copy), names);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(fixtures::ReadFile(lib + "/" + names[i]),
                  fixtures::ReadFile(copy + "/" + names[i]))
            << names[i];
    EXPECT_EQ(fixtures::ReadFile(lib + "/notes.txt"),
              original[std::find(names.begin(), names.end(), "notes.txt") - names.begin()]);
}

}  // namespace

// Files reached by several names (hard links across folders, a folder named twice), in
// turn with other files: each is written once, through the name the walk finds first,
// and every later name is named as such in the files' order, with any number of workers.
TEST_F(LibraryTest, AFileOfSeveralNamesIsWrittenOnceThroughItsFirstName)
{
    const std::string lib = m_dir.MakeFolder("lib");
    const std::string a = m_dir.Write("lib/a.mp3", Frames(40));
    const std::string b = m_dir.Write("lib/b.mp3", Frames(41));
    const std::string c = m_dir.Write("lib/c.mp3", Frames(42));
    m_dir.MakeFolder("lib/z");
    // The later names of b and a, out of the order of their files' identities.
    ASSERT_EQ(::link(b.c_str(), m_dir.File("lib/d.mp3").c_str()), 0);
    ASSERT_EQ(::link(a.c_str(), m_dir.File("lib/z/a.mp3").c_str()), 0);
    ASSERT_EQ(::link(b.c_str(), m_dir.File("lib/z/b.mp3").c_str()), 0);
    const auto skipped = [](const std::string& name, const std::string& first) {
        return "quorvane-cli: '" + name + "': skipped: the same file as '" + first + "'\n";
    };
    const std::string twice =
        skipped(lib + "/d.mp3", b) + skipped(lib + "/z/a.mp3", a) + skipped(lib + "/z/b.mp3", b);
    const std::string again = skipped(a, a) + skipped(b, b) + skipped(c, c)
        + skipped(lib + "/d.mp3", b) + skipped(lib + "/z/a.mp3", a) + skipped(lib + "/z/b.mp3", b);

    for (const char* workers : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + workers);
        const std::string log = m_dir.File(std::string("undo-") + workers + ".log");
        const RunResult run =
            RunCli({"-j", workers, "--undo-log", log, "--title", "Once", lib, lib});

        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, twice + again);
        // One record a write: a, b and c, each once.
        const Bytes records = fixtures::ReadFile(log);
        EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1 + 3);
    }
}
