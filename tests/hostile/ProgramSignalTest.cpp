// SPDX-License-Identifier: MIT
// The dialog program ignores SIGXFSZ from its start, so a file-size limit fails a save
// (and its undo runs) instead of killing the program with part of a tag in the file.
// Checked on the real program: started with every signal at its default action (so that
// nothing it ignores comes from the test), it must show SIGXFSZ in the kernel's list of
// the signals it ignores.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/types.h>
#include <unistd.h>

#include "Processes.h"

namespace hostile {
namespace {

// The "SigIgn:" mask of /proc/PID/status, or nothing when it cannot be read.
bool IgnoredSignals(pid_t pid, std::uint64_t& mask)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0) {
            mask = std::stoull(line.substr(7), nullptr, 16);
            return true;
        }
    }
    return false;
}

// Whether the process runs the program yet (a child of fork runs the test's own code
// until its exec, with the test's signal actions).
bool Runs(pid_t pid, const std::filesystem::path& program)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program;
}

TEST(ProgramSignal, TheDialogProgramIgnoresTheFileSizeSignal)
{
    fixtures::ChildSetup setup;
    setup.argv = {QUORVANE_PROGRAM};
    setup.environment = {"QT_QPA_PLATFORM=offscreen"};
    const pid_t pid = fixtures::StartChild(setup);
    ASSERT_GT(pid, 0);

    // The program reaches main soon after it starts; until then the mask is the one it
    // started with, in which nothing is ignored.
    const std::filesystem::path program = std::filesystem::canonical(QUORVANE_PROGRAM);
    const std::uint64_t bit = std::uint64_t{1} << (SIGXFSZ - 1);
    bool ignored = false;
    std::uint64_t mask = 0;
    for (int tries = 0; tries < 1000 && !ignored; ++tries) {
        ignored = Runs(pid, program) && IgnoredSignals(pid, mask) && (mask & bit) != 0;
        if (!ignored)
            ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    fixtures::WaitForChild(pid);
    EXPECT_TRUE(ignored) << "SIGXFSZ is not ignored; last mask " << std::hex << mask;
}

}  // namespace
}  // namespace hostile
