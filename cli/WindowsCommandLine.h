// SPDX-License-Identifier: MIT
#pragma once
// quorvane-cli's meeting with Windows' text, which is UTF-16 where the rest of the
// program has bytes.
//
// The command line: Windows keeps it as UTF-16. The C runtime's main() gets a copy in
// the ANSI code page with "best fit" stand-ins for what the code page lacks (Ā becomes
// A, 日本 becomes ??), so a tag would get other text than typed and a command could
// open a file of another name. The program starts at wmain() instead and hands the
// parser UTF-8, as on Linux; tag text then goes through the core's code-page tables, and
// paths stay UTF-8, which the file layer and the folder walk open by their UTF-16 names.
//
// Standard output and error carry UTF-8 alone (tag text, JSON, messages, and the paths
// in the report): into a pipe or a file the bytes go as they are. A console shows
// UTF-16, so what goes there is converted (WriteConsoleW): every UTF-8 sequence is shown
// as its character (a lone surrogate of a name as itself), and a byte that is none,
// which no text of the program holds, as the ANSI code page's character.

#include <string>
#include <vector>

// Runs `run` with the arguments of `wideArgv` in UTF-8 (a lone surrogate, which a
// Windows string may hold and UTF-8 may not, in its three-byte form, so it survives
// the way back to a path and is refused as tag text), with std::cout and std::cerr
// shown right on a console while it runs. Returns what `run` returns.
int RunWithUtf8Arguments(int argc, wchar_t** wideArgv, int (*run)(int argc, char** argv));
