// SPDX-License-Identifier: MIT
// UTF-16 and the UTF-8 the program holds: every UTF-16 string, a lone surrogate in it
// too, goes to bytes and back unchanged, and only the bytes that way makes come back.

#include <gtest/gtest.h>

#include <string>

#include "Utf16.h"

namespace {

TEST(Utf16, EveryKindOfCharacterGoesToUtf8AndBack)
{
    const struct {
        const char* name;
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {"nothing", u"", ""},
        {"ASCII", u"C:\\Music\\a.mp3", "C:\\Music\\a.mp3"},
        {"a zero inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"accents, two bytes", u"Caf\u00E9 \u00DCn\u00EFcode",
         "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
         "code"},
        {"Cyrillic", u"\u041A\u0438\u0440", "\xD0\x9A\xD0\xB8\xD1\x80"},
        {"CJK, three bytes", u"\u65E5\u672C\u8A9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"the last character below the surrogates", u"\uD7FF", "\xED\x9F\xBF"},
        {"the first above them", u"\uE000", "\xEE\x80\x80"},
        {"U+FFFF", u"\uFFFF", "\xEF\xBF\xBF"},
        {"an emoji, a surrogate pair: four bytes", u"emoji \U0001F3B5", "emoji \xF0\x9F\x8E\xB5"},
        {"the last code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Surrogates without their partners, as Windows names may hold them.
        {"a lone high surrogate", std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
        {"a lone low surrogate", std::u16string(1, char16_t(0xDFFF)), "\xED\xBF\xBF"},
        {"a high one at the end", u"a" + std::u16string(1, char16_t(0xDBFF)), "a\xED\xAF\xBF"},
        {"low before high is no pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         "\xED\xB0\x80\xED\xA0\x80"},
        {"two high ones", std::u16string{char16_t(0xD800), char16_t(0xD801)},
         "\xED\xA0\x80\xED\xA0\x81"},
        {"a lone one before a pair",
         std::u16string{char16_t(0xD800), char16_t(0xD83C), char16_t(0xDFB5)},
         "\xED\xA0\x80\xF0\x9F\x8E\xB5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16::ToUtf8(c.text), c.utf8);
        std::u16string back = u"left over";
        ASSERT_TRUE(utf16::FromUtf8(c.utf8, back));
        EXPECT_EQ(back, c.text);
    }
}

// No name is spelled two ways, and bytes that are no UTF-8 name nothing.
TEST(Utf16, BytesToUtf8NeverMakesAreRefused)
{
    const struct {
        const char* name;
        std::string utf8;
    } cases[] = {
        {"a Windows-1252 byte", "caf\xE9"},
        {"a continuation byte alone", "\x80"},
        {"a sequence cut short", "\xE6\x97"},
        {"a surrogate's form cut short", "\xED\xA0"},
        {"an overlong slash", "\xC0\xAF"},
        {"an overlong three-byte form", "\xE0\x80\xAF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"a pair spelled as two surrogates", "\xED\xA0\xBC\xED\xBE\xB5"},
        {"0xFF", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text;
        EXPECT_FALSE(utf16::FromUtf8("ok" + c.utf8, text));
    }
}

}  // namespace
