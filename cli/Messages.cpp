// SPDX-License-Identifier: MIT
#include "Messages.h"

#include <cstdio>
#include <iostream>

#include "Output.h"
#include "Terminal.h"

namespace {

// Builds the command's lines for standard error and prints them. Both line builders pass the
// message through this helper before adding the program prefix and the newline, so neither of
// those is ever escaped. CheckOutput sends a failed flush down the same route as a refusal.
std::string ForStandardError(const std::string& text)
{
    return IsTerminal(stderr) ? EscapeForTerminal(text) : text;
}

}  // namespace

std::string RefusalLine(const std::string& message)
{
    return std::string(kProgram) + ": " + ForStandardError(message) + '\n';
}

std::string WarningLine(const std::string& message)
{
    return std::string(kProgram) + ": warning: " + ForStandardError(message) + '\n';
}

void PrintRefusal(const std::string& message)
{
    std::cerr << RefusalLine(message);
}

void PrintWarning(const std::string& message)
{
    std::cerr << WarningLine(message);
}

std::string RefusalOf(const std::string& path, FileError cause, const std::string& failure)
{
    const std::string quoted = "'" + path + "': ";
    // For these three the cause replaces `failure`: 'a.mp3': no such file. PermissionDenied with
    // "cannot open" gives 'a.mp3': cannot open: permission denied.
    if (cause == FileError::NotFound || cause == FileError::NotRegular
        || cause == FileError::SystemFile)
        return quoted + CauseText(cause);
    const char* words = CauseText(cause);
    return quoted + failure + (words != nullptr ? std::string(": ") + words : "");
}

bool CheckOutput()
{
    std::string cause;
    if (StandardOutputWritten(cause))
        return true;
    PrintRefusal("the output could not be written" + (cause.empty() ? "" : ": " + cause));
    return false;
}
