// SPDX-License-Identifier: MIT
#pragma once
// --check: tells for every file found whether its MPEG audio is sound, and where and how
// it is not (core/StreamCheck.h), one line a file, or one JSON object.

#include <vector>

#include "ExitCode.h"
#include "FileWalk.h"
#include "Options.h"
#include "Progress.h"

// `walked` holds what the walk counted (the entries it could not read).
ExitCode RunCheck(const Options& options, const std::vector<FoundFile>& files,
                  const RunTotals& walked);
