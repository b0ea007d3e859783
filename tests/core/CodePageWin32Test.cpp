// SPDX-License-Identifier: MIT
// The code pages against Windows' own conversion: every byte of every page is the
// character MultiByteToWideChar makes of it, undefined bytes too, and goes back to the
// same byte through WideCharToMultiByte without any "best fit". And the default page is
// the system's ANSI code page.

#include <gtest/gtest.h>

#include "WindowsApi.h"

#include "CodePage.h"
#include "DefaultCodePage.h"

namespace {

TEST(CodePageWin32, EveryByteIsTheCharacterWindowsMakesOfIt)
{
    for (const codepage::Page page : codepage::kSupportedPages) {
        const auto number = static_cast<UINT>(codepage::Number(page));
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << "page " << number << ", byte 0x" << std::hex << b);
            const char byte = static_cast<char>(b);
            WCHAR wide[2] = {0, 0};
            ASSERT_EQ(::MultiByteToWideChar(number, 0, &byte, 1, wide, 2), 1);
            const char32_t c = codepage::ToCodePoint(page, static_cast<unsigned char>(b));
            EXPECT_EQ(char32_t{wide[0]}, c);

            char back = 0;
            BOOL usedDefault = FALSE;
            ASSERT_EQ(::WideCharToMultiByte(number, WC_NO_BEST_FIT_CHARS, wide, 1, &back, 1,
                                            nullptr, &usedDefault),
                      1);
            EXPECT_FALSE(usedDefault);
            EXPECT_EQ(back, byte);
        }
    }
}

TEST(CodePageWin32, TheDefaultIsTheSystemAnsiCodePage)
{
    const codepage::AnsiCodePage ansi = codepage::SystemAnsiCodePage();
    EXPECT_EQ(ansi.number, ::GetACP());
    codepage::Page page = codepage::Page::Windows1252;
    EXPECT_EQ(ansi.supported, codepage::FromNumber(static_cast<int>(::GetACP()), page));
    EXPECT_EQ(ansi.page, page);
}

}  // namespace
