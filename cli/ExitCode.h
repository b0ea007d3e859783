// SPDX-License-Identifier: MIT
#pragma once
// What the command tells its shell.

enum class ExitCode : int {
    Success = 0,
    Failure = 1,  // a file could not be read or written, or was refused
    Usage = 2,    // the command line is wrong: unknown option, bad value, no FILE
    Damaged = 3,  // a check found a file damaged
};
