#pragma once
// Windows-1252, the code page tag text is written in, in the form that gives each of
// the 256 byte values a character of its own: the five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same
// number. So any tag read from a file goes to text and back to the same bytes.
//
// The page of codepage::Page::Windows1252 (CodePage.h), for the callers that know no
// other page.

#include <string>
#include <string_view>

namespace cp1252 {

char32_t ToCodePoint(unsigned char byte);

// False when the code page has no byte for `codePoint`.
[[nodiscard]] bool FromCodePoint(char32_t codePoint, unsigned char& byte);

std::string ToUtf8(std::string_view bytes);

// False, leaving `bytes` unspecified, when `utf8` is not valid UTF-8 or holds a
// character the code page cannot hold.
[[nodiscard]] bool FromUtf8(std::string_view utf8, std::string& bytes);

}  // namespace cp1252
