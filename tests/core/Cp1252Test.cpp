// Tag bytes and text: every byte value has a character of its own and comes back as
// the same byte, and text the code page cannot hold is refused rather than changed.

#include <gtest/gtest.h>

#include <string>

#include "Cp1252.h"

namespace {

TEST(Cp1252, EveryByteValueRoundTripsThroughUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);

    const std::string utf8 = cp1252::ToUtf8(all);
    std::string back;
    ASSERT_TRUE(cp1252::FromUtf8(utf8, back));
    EXPECT_EQ(back, all);

    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        unsigned char again = 0;
        ASSERT_TRUE(
            cp1252::FromCodePoint(cp1252::ToCodePoint(static_cast<unsigned char>(b)), again));
        EXPECT_EQ(again, b);
    }
}

TEST(Cp1252, KnownCharacters)
{
    const struct {
        unsigned char byte;
        char32_t codePoint;
        const char* utf8;
    } cases[] = {
        {0x41, U'A', "A"},
        {0x80, U'\u20AC', "\xE2\x82\xAC"},  // euro sign
        {0x81, U'\u0081', "\xC2\x81"},      // unassigned: the C1 control of that number
        {0x99, U'\u2122', "\xE2\x84\xA2"},  // trade mark
        {0x9F, U'\u0178', "\xC5\xB8"},
        {0xE9, U'\u00E9', "\xC3\xA9"},
        {0xFF, U'\u00FF', "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp1252::ToCodePoint(c.byte), c.codePoint);
        EXPECT_EQ(cp1252::ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        std::string bytes;
        ASSERT_TRUE(cp1252::FromUtf8(c.utf8, bytes));
        EXPECT_EQ(bytes, std::string(1, static_cast<char>(c.byte)));
    }
}

TEST(Cp1252, RefusesWhatItCannotHoldAndMalformedUtf8)
{
    const char* refused[] = {
        "\xC4\x80",          // U+0100, outside the code page
        "\xE2\x82\xAD",      // U+20AD, beside the euro sign
        "\xC2\x80",          // U+0080: byte 0x80 is the euro sign, not this control
        "\xF0\x9F\x8E\xB5",  // a musical note emoji
        "\xE9",              // a Latin-1 byte, not UTF-8
        "\xC3",              // a sequence cut short
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
    };
    for (const char* utf8 : refused) {
        SCOPED_TRACE(utf8);
        std::string bytes;
        EXPECT_FALSE(cp1252::FromUtf8(std::string("ok") + utf8, bytes));
    }
}

}  // namespace
