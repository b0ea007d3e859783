// SPDX-License-Identifier: MIT
#pragma once
// Showing every file found: its report and tag as text, or one JSON line.

#include <vector>

#include "ExitCode.h"
#include "FileWalk.h"
#include "Options.h"
#include "Progress.h"

// `walked` holds what the walk counted (the entries it could not read).
ExitCode RunShow(const Options& options, const std::vector<FoundFile>& files,
                 const RunTotals& walked);
