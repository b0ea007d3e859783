// SPDX-License-Identifier: MIT
#pragma once
// Two ways of counting what one analysis costs: calls through the core's file interface
// (a wrapper around any file system), and read system calls of the whole process as the
// kernel counts them in /proc/self/io ("syscr": read, pread64, readv and the like).

#include <cstdint>

#include "RecordingFileSystem.h"

namespace bench {

// Calls through the core's file interface are counted by the tests' recording
// decorator, wrapped around any file system (it keeps no read log unless asked).
using CountingFileSystem = fixtures::RecordingFileSystem;

// The process's read system calls so far, or -1 where /proc/self/io cannot be read.
// Taking the number costs a few calls itself; ReadSyscallsOf subtracts them.
std::int64_t ProcessReadSyscalls();

// Counts the read system calls that `work` makes, less the cost of counting.
template <typename Work>
std::int64_t ReadSyscallsOf(Work&& work)
{
    const std::int64_t empty0 = ProcessReadSyscalls();
    const std::int64_t empty1 = ProcessReadSyscalls();
    work();
    const std::int64_t after = ProcessReadSyscalls();
    if (empty0 < 0 || empty1 < 0 || after < 0)
        return -1;
    return (after - empty1) - (empty1 - empty0);
}

// The process's peak resident memory in KiB (getrusage).
std::int64_t PeakResidentKiB();

}  // namespace bench
