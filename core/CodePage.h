// SPDX-License-Identifier: MIT
#pragma once
// The single-byte Windows code pages that tag text can be written in, each in the form
// that gives every one of the 256 byte values a character of its own (the bytes a page
// leaves unassigned stand for the characters Windows itself gives them; see
// CodePageTables.cpp). So any tag read from a file goes to text and back to the same
// bytes, in whichever page it is read.
//
// Bytes to text is one code point per byte, nothing composed: a Vietnamese or Hebrew
// combining byte stays a combining mark of its own. Text to bytes takes each character
// the page holds as its one byte; in Windows-1258 alone, a character the page lacks as
// one byte but holds as a letter followed by one of its five combining tone marks (the
// precomposed Vietnamese letters people type, such as U+1EC7 "ệ") becomes those two
// bytes, as Vietnamese is written in that page. Any other character is refused, never
// replaced.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codepage {

// Named by the number Windows gives each page.
enum class Page : std::uint16_t {
    Windows874 = 874,    // Thai
    Windows1250 = 1250,  // Central European
    Windows1251 = 1251,  // Cyrillic
    Windows1252 = 1252,  // Western European, the default
    Windows1253 = 1253,  // Greek
    Windows1254 = 1254,  // Turkish
    Windows1255 = 1255,  // Hebrew
    Windows1256 = 1256,  // Arabic
    Windows1257 = 1257,  // Baltic
    Windows1258 = 1258,  // Vietnamese
};

// Every page above, in order of number (for --help and a message listing them).
inline constexpr Page kSupportedPages[] = {
    Page::Windows874,  Page::Windows1250, Page::Windows1251, Page::Windows1252, Page::Windows1253,
    Page::Windows1254, Page::Windows1255, Page::Windows1256, Page::Windows1257, Page::Windows1258,
};

constexpr int Number(Page page)
{
    return static_cast<int>(page);
}

// False, leaving `page` as it was, when `number` names none of the supported pages.
[[nodiscard]] bool FromNumber(int number, Page& page);

// The supported pages' numbers for a message: "874, 1250, 1251, ...".
std::string SupportedNumbers();

// The character of `byte`; every byte has one.
char32_t ToCodePoint(Page page, unsigned char byte);

// The one byte that stands for `codePoint`; false when the page has none (in 1258 also
// for a character it holds only as two bytes: AppendBytes takes those).
[[nodiscard]] bool FromCodePoint(Page page, char32_t codePoint, unsigned char& byte);

// Appends the bytes of `codePoint` (one, or two for a decomposed Windows-1258 letter);
// false, appending nothing, when the page cannot hold it.
[[nodiscard]] bool AppendBytes(Page page, char32_t codePoint, std::string& bytes);

// The bytes as UTF-8. The second form writes into `utf8` (replacing what it held), so a
// caller converting many fields can reuse one string's storage.
std::string ToUtf8(Page page, std::string_view bytes);
void ToUtf8(Page page, std::string_view bytes, std::string& utf8);

// Why FromUtf8 refused a text, and where: `offset` is the position in the UTF-8 text at
// which the refused sequence begins; `character` is the character the page cannot hold
// (0 where the text is not UTF-8 there).
struct Refusal {
    enum class Reason { NotUtf8, NotInPage };
    Reason reason = Reason::NotUtf8;
    std::size_t offset = 0;
    char32_t character = 0;
};

// The bytes of `utf8` in the page, into `bytes` (replacing what it held). False, leaving
// `bytes` unspecified, when `utf8` is not valid UTF-8 or holds a character the page
// cannot hold; the second form then says which and where.
[[nodiscard]] bool FromUtf8(Page page, std::string_view utf8, std::string& bytes);
[[nodiscard]] bool FromUtf8(Page page, std::string_view utf8, std::string& bytes, Refusal& refusal);

// How many bytes FromUtf8 would make of `utf8`, without making them: what a field's
// byte limit is measured against. Not always the number of characters (a decomposed
// Windows-1258 letter takes two). False where FromUtf8 refuses.
[[nodiscard]] bool EncodedLength(Page page, std::string_view utf8, std::size_t& length);

}  // namespace codepage
