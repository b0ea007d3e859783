// SPDX-License-Identifier: MIT
#pragma once
// What the command says on standard error: refusals, warnings and the failure of its
// own output. Messages quote paths and values as given; on a terminal their control
// characters are shown escaped.

#include <string>

#include "FileAccess.h"

constexpr const char* kProgram = "quorvane-cli";

// "quorvane-cli: <message>\n", escaped for a terminal when standard error is one. Work
// on other threads builds its messages with these and leaves the printing to the
// thread that keeps the order.
std::string RefusalLine(const std::string& message);
std::string WarningLine(const std::string& message);

void PrintRefusal(const std::string& message);
void PrintWarning(const std::string& message);

// What went wrong with `path`, by the cause the file system gave: a missing path and one
// that is no regular file are named as such, anything else is `failure`, followed by the
// cause where the system named one.
std::string RefusalOf(const std::string& path, FileError cause, const std::string& failure);

// Whether everything printed so far reached standard output; when not, says so on
// standard error. Output that did not reach its file is a failure, not a silent success:
// a script would take a cut report or a half-written JSON line for the whole.
bool CheckOutput();
