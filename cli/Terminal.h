// SPDX-License-Identifier: MIT
#pragma once
// Text from files and names on a terminal. A tag field or a file name may hold control
// characters: an escape sequence would recolour or rewrite the user's terminal, a line
// break would forge a line of the report. Where a stream is a terminal they are shown
// escaped, as ls and git show them; into a pipe or a file the bytes go as they are,
// since scripts rely on them.

#include <cstdio>
#include <string>
#include <string_view>

// Whether the stream writes to a terminal.
bool IsTerminal(std::FILE* stream);

// `text` (UTF-8 where it is valid) with every control character (U+0000-U+001F, U+007F,
// U+0080-U+009F) written as \t, \n, \r or \xHH, and every byte that is not part of valid
// UTF-8 as \xHH, except on Windows, where such bytes stay (a name's lone surrogate is
// three of them) and the console shows them as the program's names are shown. Other characters, backslashes included, stay.
std::string EscapeForTerminal(std::string_view text);

// One JSON line with the characters JSON leaves raw but a terminal acts on (U+007F to
// U+009F) written as \u escapes: the same JSON value, harmless on a terminal.
std::string EscapeJsonForTerminal(std::string_view json);

// Whether `text` is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
