// SPDX-License-Identifier: MIT
// Tag bytes and text in every code page: each byte value comes back as the same byte,
// text is written as the page writes it, and text a page cannot hold is refused, saying
// what and where, rather than changed.

#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"

namespace {

using codepage::Page;
using Reason = codepage::Refusal::Reason;

std::string AllByteValues()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

TEST(CodePage, EveryByteValueRoundTripsThroughUtf8InEveryPage)
{
    const std::string all = AllByteValues();
    for (const Page page : codepage::kSupportedPages) {
        SCOPED_TRACE(codepage::Number(page));
        const std::string utf8 = codepage::ToUtf8(page, all);
        std::string back;
        ASSERT_TRUE(codepage::FromUtf8(page, utf8, back));
        EXPECT_EQ(back, all);
        std::size_t length = 0;
        ASSERT_TRUE(codepage::EncodedLength(page, utf8, length));
        EXPECT_EQ(length, all.size());

        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(b);
            unsigned char again = 0;
            const char32_t c = codepage::ToCodePoint(page, static_cast<unsigned char>(b));
            ASSERT_TRUE(codepage::FromCodePoint(page, c, again));
            EXPECT_EQ(again, b);
        }
    }
}

TEST(CodePage, WritesTextAsEachPageWritesIt)
{
    const struct {
        Page page;
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {Page::Windows1252, "Café €", "Caf\xE9 \x80"},
        {Page::Windows1251, "Привет, Ђ", "\xCF\xF0\xE8\xE2\xE5\xF2, \x80"},
        {Page::Windows1250, "Łódź €", "\xA3\xF3\x64\x9F \x80"},
        {Page::Windows1253, "Ελλάδα", "\xC5\xEB\xEB\xDC\xE4\xE1"},
        {Page::Windows1254, "İstanbul ğ", "\xDDstanbul \xF0"},
        // Shalom with its points (shin, qamats, shin dot, ...), and the new sheqel sign.
        {Page::Windows1255, "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u20AA",
         "\xF9\xC8\xD1\xEC\xE5\xC9\xED \xA4"},
        {Page::Windows1256, "\u0633\u0644\u0627\u0645", "\xD3\xE1\xC7\xE3"},  // salam
        {Page::Windows1257, "Ąžuolas", "\xC0\xFEuolas"},
        {Page::Windows874, "ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2"},
        // Vietnamese as typed (composed): a letter the page has stays one byte (À), one
        // it lacks is its letter and tone mark (ệ = ê + dot below, Ã = A + tilde).
        {Page::Windows1258, "Việt Nam", "Vi\xEA\xF2t Nam"},
        {Page::Windows1258, "À Ã", "\xC0 A\xDE"},
        // Already decomposed the way the page writes it: taken as it is.
        {Page::Windows1258, "Vi\xC3\xAA\xCC\xA3t", "Vi\xEA\xF2t"},  // ê + U+0323
        // An undefined byte's character goes back to that byte.
        {Page::Windows1251, "\xC2\x98", "\x98"},     // U+0098
        {Page::Windows874, "\xEF\xA3\x81", "\xDB"},  // U+F8C1
        {Page::Windows1255, "\xD6\xBA", "\xCA"},     // U+05BA
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << codepage::Number(c.page) << " " << c.utf8);
        std::string bytes;
        ASSERT_TRUE(codepage::FromUtf8(c.page, c.utf8, bytes));
        EXPECT_EQ(bytes, c.bytes);
        std::size_t length = 0;
        ASSERT_TRUE(codepage::EncodedLength(c.page, c.utf8, length));
        EXPECT_EQ(length, bytes.size());
    }
}

// Reading composes nothing: the bytes come back as written, one character each.
TEST(CodePage, ReadsEachByteAsItsOwnCharacter)
{
    EXPECT_EQ(codepage::ToUtf8(Page::Windows1258, "Vi\xEA\xF2t"), "Vi\xC3\xAA\xCC\xA3t");
    EXPECT_EQ(codepage::ToUtf8(Page::Windows1255, "\xF9\xC8\xD1"), "\xD7\xA9\xD6\xB8\xD7\x81");
    EXPECT_EQ(codepage::ToUtf8(Page::Windows1251, "\xCF\xF0\xE8"), "При");
}

TEST(CodePage, RefusesWhatAPageCannotHoldAndSaysWhatAndWhere)
{
    const struct {
        Page page;
        const char* utf8;
        Reason reason;
        std::size_t offset;
        char32_t character;
    } cases[] = {
        {Page::Windows1251, "Жук \xE2\x9C\x93", Reason::NotInPage, 7, 0x2713},  // ✓
        {Page::Windows1252, "ok Жук", Reason::NotInPage, 3, 0x0416},
        {Page::Windows1251, "\xC2\x80", Reason::NotInPage, 0, 0x0080},  // 0x80 is Ђ
        // A letter an undefined byte's number suggests is not that byte.
        {Page::Windows874, "\xC3\x9B", Reason::NotInPage, 0, 0x00DB},   // Û
        {Page::Windows1253, "\xC2\xAA", Reason::NotInPage, 0, 0x00AA},  // ª
        {Page::Windows1257, "\xC2\xA1", Reason::NotInPage, 0, 0x00A1},  // ¡
        // Another page's Private Use character.
        {Page::Windows1255, "\xEF\xA3\x81", Reason::NotInPage, 0, 0xF8C1},
        // Only Windows-1258 decomposes.
        {Page::Windows1252, "Vi\xE1\xBB\x87t", Reason::NotInPage, 2, 0x1EC7},  // ệ
        // A character no letter and one mark of the page make: o + tilde + acute.
        {Page::Windows1258, "\xE1\xB9\x8D", Reason::NotInPage, 0, 0x1E4D},  // ṍ
        // Fully decomposed text: the page has no combining circumflex (it writes ê).
        {Page::Windows1258, "Vie\xCC\xA3\xCC\x82t", Reason::NotInPage, 5, 0x0302},
        {Page::Windows1252, "\xF0\x9F\x8E\xB5", Reason::NotInPage, 0, 0x1F3B5},  // 🎵
        // Not UTF-8.
        {Page::Windows1252, "caf\xE9", Reason::NotUtf8, 3, 0},          // a Latin-1 byte
        {Page::Windows1251, "ab\xD0", Reason::NotUtf8, 2, 0},           // cut short
        {Page::Windows1252, "\xC0\xAF", Reason::NotUtf8, 0, 0},         // overlong
        {Page::Windows1258, "x\xED\xA0\x80", Reason::NotUtf8, 1, 0},    // a surrogate
        {Page::Windows874, "\xF4\x90\x80\x80", Reason::NotUtf8, 0, 0},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << codepage::Number(c.page) << " " << c.utf8);
        std::string bytes;
        EXPECT_FALSE(codepage::FromUtf8(c.page, c.utf8, bytes));
        codepage::Refusal refusal;
        ASSERT_FALSE(codepage::FromUtf8(c.page, c.utf8, bytes, refusal));
        EXPECT_EQ(refusal.reason, c.reason);
        EXPECT_EQ(refusal.offset, c.offset);
        EXPECT_EQ(refusal.character, c.character);
        std::size_t length = 99;
        EXPECT_FALSE(codepage::EncodedLength(c.page, c.utf8, length));
        EXPECT_EQ(length, 99u);
    }
}

// A field's limit counts bytes: a decomposed letter takes two.
TEST(CodePage, EncodedLengthCountsBytesNotCharacters)
{
    std::size_t length = 0;
    ASSERT_TRUE(codepage::EncodedLength(Page::Windows1258, "Tiếng Việt", length));
    EXPECT_EQ(length, 12u);  // 10 characters, ế and ệ two bytes each
    ASSERT_TRUE(codepage::EncodedLength(Page::Windows1251, "Привет", length));
    EXPECT_EQ(length, 6u);
    ASSERT_TRUE(codepage::EncodedLength(Page::Windows1252, "", length));
    EXPECT_EQ(length, 0u);
}

TEST(CodePage, AppendBytesAddsToWhatIsThereAndNothingOnRefusal)
{
    std::string bytes = "ab";
    ASSERT_TRUE(codepage::AppendBytes(Page::Windows1258, 0x1EC7, bytes));  // ệ
    EXPECT_EQ(bytes, "ab\xEA\xF2");
    EXPECT_FALSE(codepage::AppendBytes(Page::Windows1258, 0x0416, bytes));  // Ж
    EXPECT_EQ(bytes, "ab\xEA\xF2");
    ASSERT_TRUE(codepage::AppendBytes(Page::Windows1251, 0x0416, bytes));
    EXPECT_EQ(bytes, "ab\xEA\xF2\xC6");
    // FromCodePoint is one byte or nothing.
    unsigned char byte = 0;
    EXPECT_FALSE(codepage::FromCodePoint(Page::Windows1258, 0x1EC7, byte));
}

// The forms that write into the caller's string replace what it held.
TEST(CodePage, ConversionsIntoAStringReplaceItsText)
{
    std::string text = "left over from the last field";
    codepage::ToUtf8(Page::Windows1251, "\xCF\xF0\xE8", text);
    EXPECT_EQ(text, "При");
    std::string bytes = "left over";
    ASSERT_TRUE(codepage::FromUtf8(Page::Windows1251, "При", bytes));
    EXPECT_EQ(bytes, "\xCF\xF0\xE8");
}

TEST(CodePage, FromNumberTakesTheSupportedPagesOnly)
{
    for (const Page page : codepage::kSupportedPages) {
        Page found = Page::Windows1252;
        ASSERT_TRUE(codepage::FromNumber(codepage::Number(page), found));
        EXPECT_EQ(found, page);
    }
    for (int number = -70000; number <= 70000; ++number) {
        Page found = Page::Windows1251;
        if (codepage::FromNumber(number, found)) {
            EXPECT_TRUE(number == 874 || (number >= 1250 && number <= 1258)) << number;
        } else {
            EXPECT_EQ(found, Page::Windows1251) << number;  // left as it was
        }
    }
}

}  // namespace
