// SPDX-License-Identifier: MIT
#include "Programs.h"

#ifdef _WIN32
#include "WindowsApi.h"
#else
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "Processes.h"
#endif

#include <cstdlib>

#include "Fixtures.h"

namespace fixtures {
namespace {

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

#ifdef _WIN32

std::string WithLf(std::string text)
{
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos)
        text.erase(at, 1);
    return text;
}

// One argument quoted the way the C runtime's start-up splits a command line: inside
// quotes, backslashes stand for themselves except before a quote, where they are doubled.
std::wstring QuotedArgument(const std::wstring& arg)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Bytes in `codePage` to UTF-16; false when they are not text of it.
bool WideFrom(UINT codePage, DWORD flags, const std::string& bytes, std::wstring& wide)
{
    wide.clear();
    if (bytes.empty())
        return true;
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(size));
    return ::MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), size) == size;
}

std::string Utf8From(const std::wstring& wide)
{
    if (wide.empty())
        return "";
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// A test's argument as the command line holds it. The arguments are UTF-8, as the
// program and the fixtures hold text and paths; one that is not UTF-8 is taken as bytes
// of the ANSI code page. A surrogate written in its three-byte form (ED A0 80 for
// U+D800), which UTF-8 forbids, stands for itself: a Windows command line can hold one
// without its partner.
std::wstring WideArgument(const std::string& arg)
{
    std::wstring wide;
    std::string::size_type from = 0;
    for (std::string::size_type at = 0; at + 2 < arg.size(); ++at) {
        const auto b0 = static_cast<unsigned char>(arg[at]);
        const auto b1 = static_cast<unsigned char>(arg[at + 1]);
        const auto b2 = static_cast<unsigned char>(arg[at + 2]);
        if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || b2 < 0x80 || b2 > 0xBF)
            continue;
        std::wstring before;
        if (!WideFrom(CP_UTF8, MB_ERR_INVALID_CHARS, arg.substr(from, at - from), before))
            break;
        wide += before;
        wide += static_cast<wchar_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
        from = at + 3;
        at += 2;
    }
    std::wstring rest;
    if (WideFrom(CP_UTF8, MB_ERR_INVALID_CHARS, arg.substr(from), rest))
        return wide + rest;
    WideFrom(CP_ACP, 0, arg, wide);
    return wide;
}

// An inheritable handle to a file: written for output, read for input.
HANDLE InheritableFile(const std::string& path, bool forOutput)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileA(path.c_str(), forOutput ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ,
                         &inherit, forOutput ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

// Starts the program with these standard handles and waits for it: its exit status, or
// -1 when it did not run.
int RunWith(const std::vector<std::string>& argv, HANDLE in, HANDLE out, HANDLE err)
{
    const std::wstring program = WideArgument(argv.at(0));
    std::wstring commandLine = QuotedArgument(program);
    for (std::size_t i = 1; i < argv.size(); ++i)
        commandLine += L" " + QuotedArgument(WideArgument(argv[i]));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &process))
        return -1;
    DWORD status = 0;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const BOOL exited = ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return exited ? static_cast<int>(status) : -1;
}

// A console of the test's own with a screen buffer it can read back (under Wine a
// process started from Linux has a console that offers none), for both output streams;
// what it showed comes back as UTF-8 rows up to the cursor, blanks at their ends cut.
int RunOnConsole(const ProgramRun& run, HANDLE in, std::string& shown)
{
    constexpr SHORT kColumns = 300;
    constexpr SHORT kRows = 100;
    ::FreeConsole();
    const bool allocated = ::AllocConsole() != FALSE;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE screen = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                      CONSOLE_TEXTMODE_BUFFER, nullptr);
    int status = -1;
    if (screen != INVALID_HANDLE_VALUE && ::SetConsoleScreenBufferSize(screen, {kColumns, kRows}))
        status = RunWith(run.argv, in, screen, screen);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (status != -1 && ::GetConsoleScreenBufferInfo(screen, &info)) {
        for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
            std::wstring line(kColumns, L' ');
            DWORD read = 0;
            ::ReadConsoleOutputCharacterW(screen, line.data(), kColumns, {0, row}, &read);
            line.resize(read);
            line.erase(line.find_last_not_of(L' ') + 1);
            shown += Utf8From(line) + "\n";
        }
    }
    if (screen != INVALID_HANDLE_VALUE)
        ::CloseHandle(screen);
    if (allocated)
        ::FreeConsole();
    return status;
}

#else

// A terminal of 100 columns that passes bytes as they are (no LF to CR LF), so what the
// program wrote can be compared exactly.
bool OpenTerminal(int& master, int& slave)
{
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 24;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        return false;
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    return true;
}

int OpenForWriting(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// The descriptor the child gets for a stream, and where the test reads what went there.
struct StreamEnds {
    int child = kInheritStream;
    int reader = -1;  // a pipe's or the terminal's reading end
};

bool OpenStream(Stream stream, const std::string& file, int terminal, StreamEnds& ends)
{
    switch (stream) {
    case Stream::Caught:
        ends.child = OpenForWriting(file);
        return ends.child >= 0;
    case Stream::Pipe: {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        ends.reader = fds[0];
        ends.child = fds[1];
        return true;
    }
    case Stream::Terminal:
        ends.child = terminal;
        return terminal >= 0;
    case Stream::Closed:
        ends.child = kClosedStream;
        return true;
    case Stream::ToFile:
        ends.child = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        return ends.child >= 0;
    }
    return false;
}

#endif

}  // namespace

ProgramResult RunProgram(ProgramRun run)
{
    const TempDir capture;
    const std::string inPath = capture.Write("stdin", Bytes(run.input.begin(), run.input.end()));
    ProgramResult result;
#ifdef _WIN32
    const HANDLE in = InheritableFile(inPath, false);
    if (run.out == Stream::Terminal || run.err == Stream::Terminal) {
        result.status = RunOnConsole(run, in, result.terminal);
    } else {
        const HANDLE out = InheritableFile(capture.File("stdout"), true);
        const HANDLE err = InheritableFile(capture.File("stderr"), true);
        if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE)
            result.status = RunWith(run.argv, in, out, err);
        for (const HANDLE h : {out, err})
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
        result.out = WithLf(ReadText(capture.File("stdout")));
        result.err = WithLf(ReadText(capture.File("stderr")));
    }
    if (in != INVALID_HANDLE_VALUE)
        ::CloseHandle(in);
#else
    int master = -1;
    int slave = -1;
    const bool terminal = run.out == Stream::Terminal || run.err == Stream::Terminal;
    if (terminal && !OpenTerminal(master, slave))
        return result;
    StreamEnds out, err;
    const int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    const auto fileFor = [&](Stream stream, const std::string& file, const char* caught) {
        return stream == Stream::ToFile ? file : capture.File(caught);
    };
    if (in < 0 || !OpenStream(run.out, fileFor(run.out, run.outFile, "stdout"), slave, out)
        || !OpenStream(run.err, fileFor(run.err, run.errFile, "stderr"), slave, err))
        return result;

    ChildSetup setup;
    setup.argv = run.argv;
    setup.in = in;
    setup.out = out.child;
    setup.err = err.child;
    setup.environment = run.environment;
    setup.asNobody = run.asNobody;
    setup.limitFileSize = run.limitFileSize;
    setup.fileSizeLimit = static_cast<rlim_t>(run.fileSizeLimit);
    setup.limitOpenFiles = run.limitOpenFiles;
    setup.openFileLimit = static_cast<rlim_t>(run.openFileLimit);
    setup.directory = run.directory;
    const pid_t pid = StartChild(setup);
    // The child holds its own copies now; the test keeps only the reading ends.
    ::close(in);
    for (const int fd : {out.child, err.child}) {
        if (fd >= 0 && fd != slave)
            ::close(fd);
    }
    if (slave >= 0)
        ::close(slave);
    // A pipe is read while the program runs (it could fill), one after the other: the
    // tests give at most one stream a pipe.
    if (out.reader >= 0)
        result.out = ReadToEnd(out.reader);
    if (err.reader >= 0)
        result.err = ReadToEnd(err.reader);
    if (master >= 0)
        result.terminal = ReadToEnd(master);
    if (pid < 0)
        return result;
    result.status = WaitForChild(pid);
    if (run.out == Stream::Caught)
        result.out = ReadText(capture.File("stdout"));
    if (run.err == Stream::Caught)
        result.err = ReadText(capture.File("stderr"));
#endif
    return result;
}

#ifndef _WIN32
bool HasTool(const std::string& name)
{
    return RunQuietly("command -v " + name);
}

bool RunQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

int RunOnVirtualDisplay(const std::string& command, const std::string& serverLog,
                        const std::string& marker)
{
    const std::string line = "xvfb-run -a -e '" + serverLog + "' sh -c ': >\"$0\"; exec \"$@\"' '"
        + marker + "' " + command;
    int status = std::system(line.c_str());
    if (status != 0 && !FileExists(marker))
        status = std::system(line.c_str());
    return status;
}
#endif

}  // namespace fixtures
