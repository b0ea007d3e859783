// SPDX-License-Identifier: MIT
#pragma once
// Benchmarks of the stream check, beside the report's walk on the same files.

#include <vector>

#include "BenchFiles.h"

namespace bench {

// CheckFile on each file through the POSIX file system, in bytes per second, with its
// peak memory and what it found as counters; and, for each file, the check and Analyze
// timed in turn within each iteration, whose counter "check_to_analyze" is the ratio of
// their times (interleaved, so that the machine's load weighs on both alike).
void RegisterCheckBenchmarks(const std::vector<BenchFile>& files);

}  // namespace bench
