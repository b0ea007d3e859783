// SPDX-License-Identifier: MIT
#include "ShowFiles.h"

#include <iostream>

#include "ParallelRun.h"
#include "Terminal.h"

// Hands each file to `show` through an ordered run, prints what comes back and adds it to the
// totals that `walked` began. The work callback only calls `show` and counts the file as done; the
// second callback does the printing and adding. The result depends on the failed count alone, so a
// caller that must know about lost output has to remember what its `outputOk` returned.
bool ShowInOrder(const std::vector<FoundFile>& files, std::size_t workers,
                 const std::string& separator, const ShowOneFile& show, const OutputCheck& outputOk,
                 const char* program, RunTotals walked, RunTotals* added)
{
    std::uint64_t bytesFound = 0;
    for (const FoundFile& file : files)
        bytesFound += file.size;
    ProgressDisplay progress(IsTerminal(stderr) && files.size() > 1, program, files.size(),
                             bytesFound);
    RunTotals totals = walked;
    bool firstShown = true;
    bool printing = true;
    progress.Update();
    OrderedRun<FileShown, NativeFileSystem>(files.size(), workers)
        .Run(
            [&](std::size_t i, NativeFileSystem& fileSystem) {
                FileShown shown = show(files[i].path, fileSystem);
                progress.FileDone(files[i].size);
                return shown;
            },
            [&](std::size_t i, const FileShown& shown) {
                // An error text takes the progress line away even when standard output is a pipe.
                progress.MakeRoom(!shown.error.empty());
                std::cerr << shown.error;
                if (printing && !shown.out.empty()) {
                    std::cout << (firstShown ? "" : separator) << shown.out;
                    firstShown = false;
                }
                // Once the check fails it is not asked again and further output is dropped, while
                // errors and totals go on.
                printing = printing && outputOk();
                totals.files += 1;
                totals.failed += shown.failed ? 1 : 0;
                totals.frames += shown.frames;
                totals.seconds += shown.seconds;
                totals.ok += shown.verdict == 0 ? 1 : 0;
                totals.warnings += shown.verdict == 1 ? 1 : 0;
                totals.damaged += shown.verdict == 2 ? 1 : 0;
                totals.bytes += files[i].size;
            },
            [&] { progress.Update(); });
    progress.Finish(totals);
    if (added != nullptr)
        *added = totals;
    return totals.failed == 0;
}
