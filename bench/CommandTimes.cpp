// SPDX-License-Identifier: MIT
#include "CommandTimes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs commands as child processes and compares their times. ParseCommandLine turns a text line
// into a command, and TimeInterleaved runs all commands round by round through RunOnce, which
// starts a child, waits for it and reads its resource usage. The rounds of each command are then
// reduced to medians and extremes by Summarise. Readings of /proc/stat before and after the rounds
// show how busy the rest of the machine was.
extern char** environ;

namespace bench {
namespace {

struct Round {
    double wallMs = 0;
    double userMs = 0;
    double systemMs = 0;
};

// For example, 1 s and 250000 µs give 1250 ms.
double Milliseconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// The caller's environment with the command's own settings in front of it: the first
// setting of a name is the one a program finds.
std::vector<char*> EnvironmentOf(const TimedCommand& command)
{
    // The pointers refer to the strings in `command` and to environ, so both must stay unchanged
    // until the child has been started. The list ends in a null pointer, as the spawn call
    // requires.
    std::vector<char*> all;
    for (const std::string& setting : command.environment)
        all.push_back(const_cast<char*>(setting.c_str()));
    for (char** inherited = environ; *inherited != nullptr; ++inherited)
        all.push_back(*inherited);
    all.push_back(nullptr);
    return all;
}

// Owns a posix_spawn_file_actions_t; destroys it on every path.
class FileActions {
public:
    FileActions() { m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0; }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions()
    {
        if (m_ok)
            ::posix_spawn_file_actions_destroy(&m_actions);
    }

    // Standard input, output and error all on /dev/null.
    bool ToNull()
    {
        // The actions run in the child in the order added, so descriptor 1 must be open on
        // /dev/null before 2 is made a copy of it.
        return m_ok
            && ::posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0) == 0
            && ::posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0) == 0
            && ::posix_spawn_file_actions_adddup2(&m_actions, 1, 2) == 0;
    }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    bool m_ok = false;
};

std::string Named(const TimedCommand& command)
{
    std::string line;
    for (const std::string& word : command.argv)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

// Runs the command once: the wall time from its start to its end, and its processor time.
bool RunOnce(const TimedCommand& command, Round& round)
{
    FileActions actions;
    if (!actions.ToNull()) {
        std::fprintf(stderr, "quorvane-bench: cannot set up the start of a command\n");
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& word : command.argv)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment = EnvironmentOf(command);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // The spawn functions return the error number instead of setting errno. The "p" form looks the
    // program up in PATH when its name has no slash.
    const int error =
        ::posix_spawnp(&child, argv[0], actions.Get(), nullptr, argv.data(), environment.data());
    if (error != 0) {
        std::fprintf(stderr, "quorvane-bench: cannot start %s: %s\n", Named(command).c_str(),
                     std::strerror(error));
        return false;
    }
    int status = 0;
    struct rusage usage {};
    pid_t waited;
    // A signal can interrupt the wait while the child still runs, so it is repeated. wait4 gives
    // the usage of this one child and the descendants it waited for, where getrusage would add up
    // all children so far.
    do {
        waited = ::wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    const auto end = std::chrono::steady_clock::now();
    // A command that exits with a non-zero status or is killed by a signal spoils the comparison;
    // a kill is reported as status -1.
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "quorvane-bench: %s failed (status %d)\n", Named(command).c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    round.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    round.userMs = Milliseconds(usage.ru_utime);
    round.systemMs = Milliseconds(usage.ru_stime);
    return true;
}

// Sorts its own copy and needs at least one value. For 10, 1, 3, 2 it takes the middle pair of 1,
// 2, 3, 10 and returns 2.5.
double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The list must not be empty, so TimeInterleaved needs `rounds` of at least 1. The three medians
// are taken separately and may come from different rounds.
CommandTimes Summarise(const std::vector<Round>& rounds)
{
    std::vector<double> wall, user, system;
    for (const Round& round : rounds) {
        wall.push_back(round.wallMs);
        user.push_back(round.userMs);
        system.push_back(round.systemMs);
    }
    CommandTimes times;
    times.medianMs = MedianOf(wall);
    times.minMs = *std::min_element(wall.begin(), wall.end());
    times.maxMs = *std::max_element(wall.begin(), wall.end());
    times.userMs = MedianOf(user);
    times.systemMs = MedianOf(system);
    return times;
}

// The processor time the whole machine has spent busy so far, in seconds: the "cpu" line
// of /proc/stat less its idle and waiting times (steal counts as busy: another machine
// then had our processors). -1 where it cannot be read.
double MachineBusySeconds()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double user = 0, nice = 0, system = 0, idle = 0, wait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(stat >> cpu >> user >> nice >> system >> idle >> wait >> irq >> softirq >> steal)
        || cpu != "cpu")
        return -1;
    // The fields count clock ticks: at 100 ticks a second, 250 busy ticks are 2.5 s.
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? (user + nice + system + irq + softirq + steal) / static_cast<double>(ticks)
                     : -1;
}

}  // namespace

bool ParseCommandLine(const std::string& line, TimedCommand& command)
{
    command = TimedCommand{};
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        // The slash test keeps a path such as ./a=b as the program, while A=/b is a setting;
        // without a slash, find gives npos, which is greater than any position. Once a program is
        // found, later words with "=" are plain arguments.
        const bool setting = command.argv.empty() && word.find('=') != std::string::npos
            && word.front() != '=' && word.find('/') > word.find('=');
        (setting ? command.environment : command.argv).push_back(word);
    }
    if (command.argv.empty()) {
        // Drops settings that were read before it turned out that no program follows them.
        command = TimedCommand{};
        return false;
    }
    return true;
}

bool TimeInterleaved(const std::vector<TimedCommand>& commands, int rounds,
                     std::vector<CommandTimes>& times, double& otherWork)
{
    const std::size_t n = commands.size();
    std::vector<std::vector<Round>> measured(n);
    double ownSeconds = 0;
    const double busyBefore = MachineBusySeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int r = -1; r < rounds; ++r) {  // round -1 warms up and is not counted
        for (std::size_t k = 0; k < n; ++k) {
            // With three commands the warm-up runs 0, 1, 2, the next round 1, 2, 0 and the one
            // after 2, 0, 1.
            const std::size_t c = (static_cast<std::size_t>(r + 1) + k) % n;
            Round round;
            if (!RunOnce(commands[c], round))
                return false;
            // The warm-up is included, because the busy readings span it too.
            ownSeconds += (round.userMs + round.systemMs) / 1e3;
            if (r >= 0)
                measured[c].push_back(round);
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double busyAfter = MachineBusySeconds();
    // If the machine was busy for 30 s during 10 s of wall time and the commands used 10 s of it,
    // others kept 2 processors busy. The clocks differ in resolution, so a small negative result
    // is raised to 0.
    otherWork = busyBefore < 0 || busyAfter < 0 || wall <= 0
        ? -1
        : std::max(0.0, (busyAfter - busyBefore - ownSeconds) / wall);
    // Reached only when all runs succeeded, so a failure leaves the caller's `times` and
    // `otherWork` as they were. The results follow the order of `commands`.
    times.clear();
    for (const std::vector<Round>& roundsOfOne : measured)
        times.push_back(Summarise(roundsOfOne));
    return true;
}

}  // namespace bench
