// SPDX-License-Identifier: MIT
#pragma once
// Times whole commands against each other on a shared machine: every round runs each
// command once, so a change of the machine's load while they run falls on all of them
// alike, and the rounds start with each command in turn, so none always follows the same
// other (and finds the caches as that one left them). What is compared is the median of
// each command's rounds, which a round that another engineer's build slowed down does not
// move. Commands run without a shell, as hyperfine -N runs them, with their input from and
// their output to /dev/null.

#include <string>
#include <vector>

namespace bench {

// One command line: the program and its arguments, split at spaces; words of the form
// NAME=VALUE before the program are set in its environment, as a shell sets them.
struct TimedCommand {
    std::vector<std::string> environment;
    std::vector<std::string> argv;
};

// False, with nothing in `command`, for a line that names no program.
bool ParseCommandLine(const std::string& line, TimedCommand& command);

struct CommandTimes {
    double medianMs = 0;
    double minMs = 0;
    double maxMs = 0;
    double userMs = 0;    // the median of the rounds' processor time in user space
    double systemMs = 0;  // and in the kernel, of the command and all it waited for
};

// Runs one round to warm up, then `rounds` rounds of all commands; false, after saying
// which on standard error, when a command cannot be started or fails. `otherWork` is the
// number of processors that other programs kept busy on average meanwhile (the machine's
// busy time, less the commands' own), or -1 where the system does not tell.
bool TimeInterleaved(const std::vector<TimedCommand>& commands, int rounds,
                     std::vector<CommandTimes>& times, double& otherWork);

}  // namespace bench
