// SPDX-License-Identifier: MIT
#pragma once
// Running the real programs in a test, the one way every test does it: the arguments as
// given (no shell in between), standard input from the test, standard output and error
// caught in files, pipes or a real terminal, extra environment, and on POSIX the
// unprivileged user and a file-size limit. Then the exit status and what was caught.

#include <string>
#include <vector>

namespace fixtures {

// Where a standard stream of the program goes.
enum class Stream {
    Caught,    // a file, read back when the program has ended
    Pipe,      // a pipe, read to its end while the program runs (POSIX)
    Terminal,  // a terminal of 100 columns that passes bytes as they are (POSIX); standard
               // output and error given it share one
    Closed,    // closed in the program (POSIX)
    ToFile,    // a file of the test's choosing, such as /dev/full, not read back (POSIX)
};

struct ProgramRun {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string input;              // its standard input (empty: nothing to read)
    Stream out = Stream::Caught;
    Stream err = Stream::Caught;
    std::string outFile, errFile;          // with Stream::ToFile
    std::vector<std::string> environment;  // extra NAME=value entries (POSIX)
    bool asNobody = false;                 // as the unprivileged user 65534 (POSIX, root only)
    bool limitFileSize = false;            // with RLIMIT_FSIZE at fileSizeLimit (POSIX)
    unsigned long long fileSizeLimit = 0;
    bool limitOpenFiles = false;           // with RLIMIT_NOFILE's soft limit at openFileLimit
    unsigned long long openFileLimit = 0;  // (POSIX)
    std::string directory;                 // its working folder; "": the test's (POSIX)
};

struct ProgramResult {
    std::string out;       // what standard output received, when caught or a pipe
    std::string err;       // likewise for standard error
    std::string terminal;  // what the terminal showed, when either went to one
    int status = -1;       // the exit status, 128 + the signal that ended it, -1: never ran
};

// Runs the program and waits for it. On Windows the program writes "\r\n" for each line
// end; what is caught there comes back with "\n", as the checks are written.
ProgramResult RunProgram(ProgramRun run);

#ifndef _WIN32
// Whether `name` is a command on the PATH: a test of what real encoders and checkers
// make skips, saying so, where one is missing.
bool HasTool(const std::string& name);

// Runs a command line the test wrote itself through the shell, its output discarded:
// whether it exited with status 0.
bool RunQuietly(const std::string& command);

// Runs the shell command line `command` (its redirections at its end apply to the whole
// run) on a virtual X display of its own, the X server's messages into `serverLog`, and
// gives its status as std::system does. xvfb-run -a can lose the race for a display
// number to a server that starts at the same moment, and then the command never starts:
// only then is it started once more (`marker` is the file its start makes), so that a
// second chance never hides a fault of a command that ran.
int RunOnVirtualDisplay(const std::string& command, const std::string& serverLog,
                        const std::string& marker);
#endif

}  // namespace fixtures
