// SPDX-License-Identifier: MIT
#pragma once
// Shows many files at once: each is analysed on a worker thread, and what it shows is
// printed in the order of the files, exactly as a run over each file alone would print
// it. While standard error is a terminal, a progress line and a closing summary go there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileWalk.h"
#include "NativeFileSystem.h"
#include "Progress.h"

// What one file shows.
struct FileShown {
    bool failed = false;
    std::string out;    // for standard output
    std::string error;  // for standard error
    std::uint64_t frames = 0;
    double seconds = 0.0;  // play length, before it is cut to whole seconds
    int verdict = -1;      // for a check: 0 ok, 1 warning, 2 damaged; -1 none
};

// Called on worker threads, one file each, with the worker's own file system: it must
// share nothing else with another call.
using ShowOneFile = std::function<FileShown(const std::string& path, NativeFileSystem& files)>;

// Whether what was printed so far reached standard output; false stops the printing.
using OutputCheck = std::function<bool()>;

// Runs `show` over `files` on `workers` threads and prints the results in order, with
// `separator` between two outputs that are not empty, asking `outputOk` after each file.
// `walked` holds what the walk counted (the unreadable entries) and the summary's kind;
// `added`, when given, receives the run's totals. The progress line and the summary are
// shown for a run over more than one file. False when any file failed.
bool ShowInOrder(const std::vector<FoundFile>& files, std::size_t workers,
                 const std::string& separator, const ShowOneFile& show, const OutputCheck& outputOk,
                 const char* program, RunTotals walked, RunTotals* added = nullptr);
