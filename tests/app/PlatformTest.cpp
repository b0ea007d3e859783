// SPDX-License-Identifier: MIT
// The platform layer's own rules, written once for every window system: how the command
// line names the file to open (on Windows also as the system hands it over), and how a
// file dialog's filter string reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Prompts.h"
#include "WinApp.h"

#ifdef _WIN32
#include <cstdlib>
#include <fstream>

#include "Fixtures.h"
#include "Win32Input.h"
#endif

namespace {

TEST(CommandLineTest, TheFirstArgumentThatIsNoOptionIsTheFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string onLinux;    // '/' begins a path
        std::string onWindows;  // '/' begins a switch
    };
    const Case cases[] = {
        {"nothing", {}, "", ""},
        {"a file", {"tone.mp3"}, "tone.mp3", "tone.mp3"},
        {"an absolute path", {"/music/tone.mp3"}, "/music/tone.mp3", ""},
        {"a switch, then a file", {"/x", "C:\\tone.mp3"}, "/x", "C:\\tone.mp3"},
        {"options before it", {"--verbose", "-x", "tone.mp3"}, "tone.mp3", "tone.mp3"},
        {"two files: the first", {"a.mp3", "b.mp3"}, "a.mp3", "a.mp3"},
        {"after --, a name that begins -", {"--", "-dashed.mp3"}, "-dashed.mp3", "-dashed.mp3"},
        {"after --, a name that begins /", {"--", "/x.mp3"}, "/x.mp3", "/x.mp3"},
        {"a second -- is a file", {"--", "--"}, "--", "--"},
        {"only options", {"-a", "--b", "/c"}, "/c", ""},
        {"a lone dash is an option", {"-", "tone.mp3"}, "tone.mp3", "tone.mp3"},
        {"an empty argument is a file", {"", "tone.mp3"}, "", ""},
        {"bytes as they are", {"caf\xE9.mp3"}, "caf\xE9.mp3", "caf\xE9.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCommandLineInfo info;
        info.m_strFileName = "left over";
        info.ParseArguments(c.arguments, false);
        EXPECT_EQ(info.m_strFileName, c.onLinux);
        info.ParseArguments(c.arguments, true);
        EXPECT_EQ(info.m_strFileName, c.onWindows);
    }
}

#ifdef _WIN32
// On Windows the command line as the system gives it: this test program started again
// with it, whose application object reads it as the program does; the child writes what
// it found, and the parent compares. (The Qt build's own runs in UsabilityTest.)
constexpr const char* kChildVariable = "QUORVANE_COMMAND_LINE_CHILD_OUTPUT";

TEST(CommandLineChild, WritesTheFileItsCommandLineNames)
{
    const char* output = std::getenv(kChildVariable);
    if (output == nullptr || *output == '\0')
        GTEST_SKIP() << "runs only as the second process of CommandLineTest";
    CCommandLineInfo info;
    AfxGetApp()->ParseCommandLine(info);
    std::ofstream(output, std::ios::binary) << "named:" << info.m_strFileName;
}

TEST(CommandLineTest, OnWindowsSwitchesArePassedOverAndTheFileIsTaken)
{
    fixtures::TempDir dir;
    const std::string output = dir.File("named.txt");
    struct Case {
        const char* arguments;
        std::string named;
    };
    // The names whole, in UTF-8, whatever the ANSI code page holds: a lone surrogate, which
    // a Windows name may hold, in its three-byte form.
    const Case cases[] = {
        {"/x C:\\music\\tone.mp3", "C:\\music\\tone.mp3"},
        {"-v /? \"C:\\my music\\caf\xC3\xA9.mp3\" other.mp3", "C:\\my music\\caf\xC3\xA9.mp3"},
        {"C:\\\xD0\x9A\xD0\xB8\xD1\x80.mp3", "C:\\\xD0\x9A\xD0\xB8\xD1\x80.mp3"},
        {"\"emoji \xF0\x9F\x8E\xB5.mp3\"", "emoji \xF0\x9F\x8E\xB5.mp3"},
        {"\xED\xA0\x80.mp3", "\xED\xA0\x80.mp3"},
        {"-x \xE6\x97\xA5.mp3", "\xE6\x97\xA5.mp3"},
        {"-- /x.mp3", "/x.mp3"},
        {"/x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string arguments =
            std::string("--gtest_filter=CommandLineChild.* ") + c.arguments;
        ASSERT_EQ(win32test::RunThisProgram(arguments, kChildVariable, output), 0);
        const fixtures::Bytes written = fixtures::ReadFile(output);
        EXPECT_EQ(std::string(written.begin(), written.end()), "named:" + c.named);
    }
}
#endif

TEST(FileFilterTest, ReadsPairsOfDescriptionAndPatternsUpToTheEnd)
{
    struct Case {
        const char* filter;
        std::vector<FileFilter> read;
    };
    const Case cases[] = {
        {"MP3's (*.mp3)|*.mp3|All Files (*.*)|*.*||",
         {{"MP3's (*.mp3)", {"*.mp3"}}, {"All Files (*.*)", {"*.*"}}}},
        {"Audio|*.mp3;*.mp2;*.mpa||", {{"Audio", {"*.mp3", "*.mp2", "*.mpa"}}}},
        // Without the closing bars, and with a description that has no patterns left.
        {"Audio|*.mp3", {{"Audio", {"*.mp3"}}}},
        {"Audio|*.mp3|Other", {{"Audio", {"*.mp3"}}}},
        // An empty description ends the list, as the closing pair of bars does.
        {"Audio|*.mp3||Other|*.*||", {{"Audio", {"*.mp3"}}}},
        {"|*.mp3|", {}},
        {"||", {}},
        {"", {}},
        {"Audio||", {{"Audio", {""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(ReadFileFilter(c.filter), c.read);
    }
}

}  // namespace
