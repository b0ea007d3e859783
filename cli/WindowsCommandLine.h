#pragma once
// quorvane-cli's meeting with Windows' text, which is UTF-16 where the rest of the
// program has bytes.
//
// The command line: Windows keeps it as UTF-16. The C runtime's main() gets a copy in
// the ANSI code page with "best fit" stand-ins for what the code page lacks (Ā becomes
// A, 日本 becomes ??), so a tag would get other text than typed and a command could
// open a file of another name. The program starts at wmain() instead and hands the
// parser UTF-8, as on Linux; tag text then goes through the core's Windows-1252 table,
// and paths are turned into the ANSI code page here, exactly or not at all.
//
// Standard output and error: into a pipe or a file the program's bytes go as they are.
// A console shows UTF-16, so what goes there is converted (WriteConsoleW). The bytes
// mix two encodings (tag text, JSON and messages are UTF-8; paths and the report are
// code-page bytes, as the file layer and the dialog use them): every UTF-8 sequence is
// shown as its character, every other byte as the ANSI code page's. Code-page text that
// happens to form UTF-8 (Ã© for é) would be shown as that character; only the console
// sees this, never a pipe or a file.

#include <string>
#include <vector>

// Runs `run` with the arguments of `wideArgv` in UTF-8 (a lone surrogate, which a
// Windows string may hold and UTF-8 may not, in its three-byte form, so it survives
// the way back to a path and is refused as tag text), with std::cout and std::cerr
// shown right on a console while it runs. Returns what `run` returns.
int RunWithUtf8Arguments(int argc, wchar_t** wideArgv, int (*run)(int argc, char** argv));

// Turns each UTF-8 path into the ANSI code page's bytes, which the file layer opens
// (CreateFileA). Returns the paths, as given, that the code page cannot hold exactly;
// those are left as they were.
std::vector<std::string> ConvertPathsToAnsiCodePage(std::vector<std::string>& paths);

// The refusal for such a path.
std::string AnsiCodePageRefusal(const std::string& path);
