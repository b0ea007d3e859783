// SPDX-License-Identifier: MIT
#pragma once
// Changing the fields given, or removing the tag, of every file found. First every value
// and every file is checked, and a plan is made per file of what its write will do;
// only when all of it holds is anything written.

#include <cstddef>
#include <vector>

#include "ExitCode.h"
#include "FileWalk.h"
#include "Options.h"

// Output lost to a closed pipe or a full disk must not cut a batch of writes short: the
// broken pipe is not allowed to end the program, and each message that cannot be printed
// is dropped. Called before the files are looked for, since the walk has messages too.
void KeepWritingWhenOutputFails();

// `walkComplete` is false when a folder could not be walked whole: then nothing is
// written. `walkSkipped` counts the entries the walk left out (links out of their folder).
ExitCode RunEdit(const Options& options, const std::vector<FoundFile>& files, bool walkComplete,
                 std::size_t walkSkipped);
