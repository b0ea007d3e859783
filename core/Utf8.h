// SPDX-License-Identifier: MIT
#pragma once
// UTF-8, the text form of tags and names on the screen and the command line: one encoder
// and one strict decoder, shared by the code-page conversion, the terminal's escaping and
// the Windows command line.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Appends code point `c` (at most U+10FFFF) in UTF-8.
void Append(char32_t c, std::string& out);

// The length of the valid UTF-8 sequence at `i` and its code point in `c`, or 0 where
// none begins there: a stray or cut sequence, an overlong form, a surrogate, a value past
// U+10FFFF.
std::size_t SequenceAt(std::string_view s, std::size_t i, char32_t& c);

}  // namespace utf8
