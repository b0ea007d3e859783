// SPDX-License-Identifier: MIT
#pragma once
// The dialog's refresh: OnChangeFilePath of the real main dialog on Qt's offscreen
// platform, the handler that runs on every keystroke in the path box.

#include "BenchFiles.h"

namespace bench {

// Starts Qt (offscreen) and the program's application object, runs `run` and returns
// its result; the dialog benchmark needs both to exist while it runs.
int RunWithDialogEnvironment(int argc, char** argv, int (*run)(int, char**));

void RegisterDialogBenchmark(const BenchFile& file);

}  // namespace bench
