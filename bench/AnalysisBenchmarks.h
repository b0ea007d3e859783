// SPDX-License-Identifier: MIT
#pragma once
// Benchmarks of the core and the report, registered for the files made at start-up.

#include <vector>

#include "BenchFiles.h"

namespace bench {

// Analyze on each file through the POSIX file system, in bytes per second, with the
// interface calls, read system calls and frames of one analysis as counters.
void RegisterAnalyzeBenchmarks(const std::vector<BenchFile>& files);

// BuildInfoReport on the record of `file`.
void RegisterReportBenchmark(const BenchFile& file);

}  // namespace bench
