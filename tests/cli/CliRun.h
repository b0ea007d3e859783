// SPDX-License-Identifier: MIT
#pragma once
// What the end-to-end tests of quorvane-cli share: running the built program, and reading
// back what it printed.

#include <string>
#include <vector>

#include "Programs.h"

// Runs the program with `args` (the built one, unless `run.argv` names another), its
// output caught. The tags' code page follows the locale's language, so the run names a
// locale whose page is Windows-1252, whoever runs the tests.
fixtures::ProgramResult RunCli(const std::vector<std::string>& args, fixtures::ProgramRun run = {});

#ifndef _WIN32
bool IsRoot();

// As root the program runs as nobody, from a copy of it in `folder` that nobody may run:
// root may write any file, and a test of what a user may not do must not be root. ""
// in `why` when that is arranged or not needed, else what stands in the way.
void RunUnprivileged(const std::string& folder, fixtures::ProgramRun& run, std::string& why);
#endif

// `text` with each "\r\n" as "\n", as the checks are written.
std::string WithLf(std::string text);

// The "path" of each JSON line, in order.
std::vector<std::string> JsonPaths(const std::string& lines);
