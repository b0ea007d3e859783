// SPDX-License-Identifier: MIT
// quorvane-cli where the world works against it, met the way it happens: a real
// file-size limit on the real program, a second command on the same file while the first
// waits on a real pipe, a name removed between the check and the write, output into
// /dev/full, a closed descriptor or a full file system, and a real terminal.
//
// The race tests hold the first command at a known point without helping it: its
// standard error is a pipe the test has filled, so its first message (a warning that
// comes after every file was checked and right before that file's write) waits until the
// test reads the pipe. An inotify watch tells when the check of the file is over.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "Fixtures.h"
#include "Processes.h"
#include "Programs.h"

namespace {

using fixtures::Bytes;
using fixtures::ChildSetup;
using fixtures::TagFields;

using RunResult = fixtures::ProgramResult;

Bytes WithTag(Bytes audio, const TagFields& tag)
{
    fixtures::Append(audio, fixtures::MakeId3v1Tag(tag));
    return audio;
}

const Bytes& Audio()
{
    static const Bytes audio = fixtures::MakeFrames({}, 100);
    return audio;
}

TagFields BaseTag()
{
    return {"Title", "Artist", "Album", "2001", "Comment", 7, 17};
}

std::string Message(const std::string& path, const std::string& what)
{
    return "quorvane-cli: '" + path + "': " + what + "\n";
}

// ---- a file-size limit ---------------------------------------------------------------

// The limit leaves 50 bytes beyond the file: an appended tag is cut by it, a tag
// replaced in place needs no more room. Without ignoring SIGXFSZ the program dies at the
// short write, before its undo, and leaves part of a tag behind.
TEST(CliUnderALimit, AFileSizeLimitFailsTheWriteAndLeavesTheFileAsItWas)
{
    const struct {
        const char* name;
        Bytes file;
        bool saves;
    } cases[] = {
        {"appending a tag", Audio(), false},
        {"replacing a tag", WithTag(Audio(), BaseTag()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fixtures::TempDir dir;
        const std::string path = dir.Write("song.mp3", c.file);
        fixtures::ProgramRun limited;
        limited.limitFileSize = true;
        limited.fileSizeLimit = c.file.size() + 50;

        const RunResult run = RunCli({"--title", "New", path}, limited);

        TagFields expected = c.saves ? BaseTag() : TagFields{};
        expected.title = "New";
        EXPECT_EQ(fixtures::ReadFile(path), c.saves ? WithTag(Audio(), expected) : c.file);
        EXPECT_EQ(run.status, c.saves ? 0 : 1);
        EXPECT_EQ(run.err,
                  c.saves ? "" : Message(path, "the tag could not be written: file too large"));
    }
}

// ---- a second process between the check and the write --------------------------------

// A pipe whose room is taken: the first write of the process that gets it as standard
// error waits until the test reads.
class FullPipe {
public:
    FullPipe()
    {
        int fds[2];
        m_ok = ::pipe2(fds, O_CLOEXEC) == 0;
        if (!m_ok)
            return;
        m_read = fds[0];
        m_write = fds[1];
        ::fcntl(m_write, F_SETPIPE_SZ, 4096);
        // Filled without blocking, then blocking again: the child shares the flag.
        const int flags = ::fcntl(m_write, F_GETFL);
        ::fcntl(m_write, F_SETFL, flags | O_NONBLOCK);
        const std::string filler(4096, 'f');
        ssize_t n;
        while ((n = ::write(m_write, filler.data(), filler.size())) > 0)
            m_filler += static_cast<std::size_t>(n);
        ::fcntl(m_write, F_SETFL, flags);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
    ~FullPipe()
    {
        CloseWriteEnd();
        if (m_read >= 0)
            ::close(m_read);
    }

    bool IsFull() const { return m_ok && m_filler > 0; }
    int WriteEnd() const { return m_write; }
    void CloseWriteEnd()
    {
        if (m_write >= 0)
            ::close(m_write);
        m_write = -1;
    }
    // What the child wrote, once it has closed its end.
    std::string Drain()
    {
        std::string all = fixtures::ReadToEnd(m_read);
        m_read = -1;
        return all.substr(std::min(m_filler, all.size()));
    }

private:
    bool m_ok = false;
    int m_read = -1;
    int m_write = -1;
    std::size_t m_filler = 0;
};

// A title one byte too long: its warning is the message that holds the command
// between its check of the file and the write.
const std::string kLongTitle = std::string(30, 't') + "u";

std::string CutWarning(const std::string& path)
{
    return "quorvane-cli: warning: '" + path + "': the title is cut to 30 characters: \""
        + std::string(30, 't') + "\"\n";
}

// Starts `--title <long> path`, waits until its check of `path` is over, runs `meanwhile`
// while the command waits on its message, then lets it go on.
RunResult HeldBetweenCheckAndWrite(const std::string& path, const std::function<void()>& meanwhile)
{
    RunResult result;
    FullPipe pipe;
    // The check opens the file as the write will, for writing; its close ends the check.
    fixtures::PathWatch closed(path, IN_CLOSE_WRITE);
    if (!pipe.IsFull() || !closed.IsWatching()) {
        ADD_FAILURE() << "cannot set up the pipe or the watch";
        return result;
    }
    ChildSetup setup;
    setup.argv = {QUORVANE_CLI_PATH, "--title", kLongTitle, path};
    setup.err = pipe.WriteEnd();
    const pid_t pid = fixtures::StartChild(setup);
    pipe.CloseWriteEnd();
    EXPECT_TRUE(closed.WaitForEvent(60)) << "the command never read the file";
    meanwhile();
    result.err = pipe.Drain();
    result.status = fixtures::WaitForChild(pid);
    return result;
}

TEST(CliRace, ANameRemovedAfterTheCheckIsNotMadeAgain)
{
    const struct {
        const char* name;
        void (*change)(const fixtures::TempDir& dir, const std::string& path);
    } cases[] = {
        {"removed",
         [](const fixtures::TempDir&, const std::string& path) {
             EXPECT_EQ(0, ::unlink(path.c_str()));
         }},
        {"swapped for a link to nowhere",
         [](const fixtures::TempDir& dir, const std::string& path) {
             EXPECT_EQ(0, ::unlink(path.c_str()));
             EXPECT_EQ(0, ::symlink(dir.File("target.mp3").c_str(), path.c_str()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fixtures::TempDir dir;
        const std::string path = dir.Write("song.mp3", WithTag(Audio(), BaseTag()));

        const RunResult run = HeldBetweenCheckAndWrite(path, [&] { c.change(dir, path); });

        struct stat st {};
        EXPECT_TRUE(::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            << "the file was made again";
        EXPECT_FALSE(fixtures::FileExists(dir.File("target.mp3"))) << "the link's target was made";
        EXPECT_EQ(run.err, CutWarning(path) + Message(path, "no such file"));
        EXPECT_EQ(run.status, 1);
    }
}

// Two commands on one file: the one that writes last keeps what the other wrote in the
// meantime, fields and removal alike.
TEST(CliRace, AnEditMadeMeanwhileIsKept)
{
    TagFields titleAndArtist = BaseTag();
    titleAndArtist.title = std::string(30, 't');
    titleAndArtist.artist = "Meanwhile";
    TagFields titleOnly;
    titleOnly.title = std::string(30, 't');
    const struct {
        const char* name;
        std::vector<std::string> meanwhile;
        Bytes after;
    } cases[] = {
        {"another field", {"--artist", "Meanwhile"}, WithTag(Audio(), titleAndArtist)},
        {"a removal", {"--remove"}, WithTag(Audio(), titleOnly)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fixtures::TempDir dir;
        const std::string path = dir.Write("song.mp3", WithTag(Audio(), BaseTag()));
        std::vector<std::string> second = c.meanwhile;
        second.push_back(path);

        const RunResult first = HeldBetweenCheckAndWrite(path, [&] {
            const RunResult run = RunCli(second);
            EXPECT_EQ(run.status, 0) << run.err;
        });

        EXPECT_EQ(first.err, CutWarning(path));
        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(fixtures::ReadFile(path), c.after);
    }
}

// ---- output that cannot be written ---------------------------------------------------

TEST(CliOutput, OutputThatCannotBeWrittenIsAFailure)
{
    const fixtures::TempDir dir;
    const std::string path = dir.Write("song.mp3", WithTag(Audio(), BaseTag()));
    const struct {
        const char* name;
        std::vector<std::string> args;
        fixtures::Stream out;
        const char* cause;
    } cases[] = {
        {"the report into /dev/full", {path}, fixtures::Stream::ToFile, "no space left"},
        {"JSON into /dev/full", {"--json", path}, fixtures::Stream::ToFile, "no space left"},
        {"the genre list into /dev/full",
         {"--list-genres"},
         fixtures::Stream::ToFile,
         "no space left"},
        {"the report into a closed descriptor",
         {path},
         fixtures::Stream::Closed,
         "bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ProgramRun run;
        run.out = c.out;
        run.outFile = "/dev/full";

        const RunResult result = RunCli(c.args, run);

        EXPECT_EQ(result.err,
                  std::string("quorvane-cli: the output could not be written: ") + c.cause + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

// JSON Lines onto a file system that fills up part way (root mounts it).
TEST(CliOutput, JsonLinesOntoAFullDiskAreAFailure)
{
    const fixtures::TempDir dir;
    const fixtures::SmallFileSystem disk(dir.File("disk"), 64);
    if (!disk.IsMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root); /dev/full stands in";
    const std::string path = dir.Write("song.mp3", WithTag(Audio(), BaseTag()));
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), 300, path);  // about 180 KB of JSON
    fixtures::ProgramRun onDisk;
    onDisk.out = fixtures::Stream::ToFile;
    onDisk.outFile = dir.File("disk/lines.json");

    const RunResult run = RunCli(args, onDisk);

    EXPECT_EQ(run.err, "quorvane-cli: the output could not be written: no space left\n");
    EXPECT_EQ(run.status, 1);
}

// ---- messages name the cause ---------------------------------------------------------

TEST(CliMessages, AFailureNamesItsCause)
{
    const fixtures::TempDir dir;
    const std::string longName = dir.File(std::string(300, 'n') + ".mp3");
    const RunResult tooLong = RunCli({"--title", "X", longName});
    EXPECT_EQ(tooLong.err,
              Message(longName, "cannot be opened for writing: name too long")
                  + "quorvane-cli: nothing was written\n");
    EXPECT_EQ(tooLong.status, 1);

    // Who may not write the file: an ordinary user, or root acting as nobody, through a
    // copy of the program beside the file, since the build folder may be closed to nobody.
    const fixtures::TempDir open;
    const Bytes bytes = WithTag(Audio(), BaseTag());
    const std::string readOnlyFile = open.Write("song.mp3", bytes);
    ASSERT_EQ(0, ::chmod(readOnlyFile.c_str(), 0444));
    fixtures::ProgramRun unprivileged;
    std::string why;
    RunUnprivileged(open.Path(), unprivileged, why);
    if (!why.empty())
        GTEST_SKIP() << "cannot run the program as an unprivileged user: " << why;
    const RunResult denied = RunCli({"--title", "X", readOnlyFile}, unprivileged);
    EXPECT_EQ(denied.err,
              Message(readOnlyFile, "cannot be opened for writing: permission denied")
                  + "quorvane-cli: nothing was written\n");
    EXPECT_EQ(denied.status, 1);
    EXPECT_EQ(fixtures::ReadFile(readOnlyFile), bytes);
}

// Causes only a mount shows (root only): a read-only file system and a full one.
TEST(CliMessages, AFullAndAReadOnlyFileSystemAreNamed)
{
    const fixtures::TempDir dir;
    fixtures::SmallFileSystem disk(dir.File("disk"), 64);
    if (!disk.IsMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // Whole pages, so that an appended tag needs a page the full disk does not have.
    Bytes audio = Audio();
    audio.resize((audio.size() / 4096 + 1) * 4096, 0);
    const std::string path = dir.Write("disk/song.mp3", audio);
    ASSERT_TRUE(fixtures::FillUp(dir.File("disk/filler")));

    const RunResult full = RunCli({"--title", "X", path});
    EXPECT_EQ(full.err, Message(path, "the tag could not be written: no space left"));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(fixtures::ReadFile(path), audio);

    ASSERT_TRUE(disk.MakeReadOnly());
    const RunResult readOnly = RunCli({"--remove", path});
    EXPECT_EQ(readOnly.err,
              Message(path, "cannot be opened for writing: read-only file system")
                  + "quorvane-cli: nothing was written\n");
    EXPECT_EQ(readOnly.status, 1);
}

// ---- a real terminal -----------------------------------------------------------------

// Runs the program with a new terminal as its standard output and standard error, as a
// shell does; what the terminal showed.
RunResult RunOnTerminal(const std::vector<std::string>& args)
{
    fixtures::ProgramRun run;
    run.out = fixtures::Stream::Terminal;
    run.err = fixtures::Stream::Terminal;
    RunResult result = RunCli(args, run);
    result.out = result.terminal;
    return result;
}

TEST(CliTerminal, ControlCharactersAreEscapedOnATerminalOnly)
{
    const fixtures::TempDir dir;
    TagFields hostile = BaseTag();
    hostile.title = "\x1B[31mRed";
    hostile.artist = "two\nlines\x7F";
    hostile.album = "\x81 and \x9D";  // C1 controls in the code page's lossless form
    const std::string path = dir.Write("name\nwith\x1B]0;line.mp3", WithTag(Audio(), hostile));

    const RunResult terminal = RunOnTerminal({path});
    const RunResult file = RunCli({path});

    const std::string escapedPath = dir.Path() + "/name\\nwith\\x1B]0;line.mp3";
    EXPECT_NE(terminal.out.find("File: " + escapedPath + "\n"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("Title: \\x1B[31mRed\n"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("Artist: two\\nlines\\x7F\n"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("Album: \\x81 and \\x9D\n"), std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(terminal.status, 0);

    // Into a file the bytes stay: the same output with nothing escaped.
    EXPECT_NE(file.out.find("File: " + path + "\n"), std::string::npos);
    EXPECT_NE(file.out.find("Title: \x1B[31mRed\n"), std::string::npos);
    EXPECT_NE(file.out.find("Artist: two\nlines\x7F\n"), std::string::npos);
    EXPECT_NE(file.out.find("Album: \u0081 and \u009D\n"), std::string::npos);
    EXPECT_EQ(file.status, 0);
}

// Messages quote names too: on a terminal they are escaped as well.
TEST(CliTerminal, MessagesOnATerminalAreEscaped)
{
    const fixtures::TempDir dir;
    const std::string missing = dir.File("gone\x1B[2J.mp3");
    const std::string escaped = dir.Path() + "/gone\\x1B[2J.mp3";

    const RunResult shown = RunOnTerminal({missing});
    const RunResult edited = RunOnTerminal({"--title", "X", missing});

    EXPECT_EQ(shown.out, "Error reading MP3 information from file '" + escaped + "'.\n");
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(edited.out, Message(escaped, "no such file") + "quorvane-cli: nothing was written\n");
    EXPECT_EQ(edited.status, 1);
}

TEST(CliTerminal, JsonOnATerminalIsTheSameValueWithControlsEscaped)
{
    const fixtures::TempDir dir;
    TagFields hostile = BaseTag();
    hostile.title = "\x1B[31mRed\x7F";
    hostile.album = "\x9D";
    const std::string path = dir.Write("\xFF\x1B.mp3", WithTag(Audio(), hostile));

    const RunResult terminal = RunOnTerminal({"--json", path});
    const RunResult file = RunCli({"--json", path});

    EXPECT_EQ(terminal.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(terminal.out.find("\x7F"), std::string::npos);
    EXPECT_EQ(terminal.out.find("\u009D"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(terminal.out), nlohmann::json::parse(file.out));
    EXPECT_EQ(terminal.status, 0);
}

}  // namespace
