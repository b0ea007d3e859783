#include "Cp1252.h"

#include "CodePage.h"

namespace cp1252 {

// Windows-1252 as one page of the code-page module, which holds its table.
constexpr codepage::Page kPage = codepage::Page::Windows1252;

char32_t ToCodePoint(unsigned char byte)
{
    return codepage::ToCodePoint(kPage, byte);
}

bool FromCodePoint(char32_t codePoint, unsigned char& byte)
{
    return codepage::FromCodePoint(kPage, codePoint, byte);
}

std::string ToUtf8(std::string_view bytes)
{
    return codepage::ToUtf8(kPage, bytes);
}

bool FromUtf8(std::string_view text, std::string& bytes)
{
    return codepage::FromUtf8(kPage, text, bytes);
}

}  // namespace cp1252
