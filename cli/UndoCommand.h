// SPDX-License-Identifier: MIT
#pragma once
// --undo LOG: puts back what the writes an undo log recorded changed (UndoLog.h).

#include "ExitCode.h"
#include "Options.h"

ExitCode RunUndo(const Options& options);
