#include "Cp1252.h"

#include "Utf8.h"

namespace cp1252 {
namespace {

// 0x80 to 0x9F; every other byte is the code point of the same number.
// clang-format off
constexpr char32_t kHighControls[32] = {
    /* 0x80 */ 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    /* 0x88 */ 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    /* 0x90 */ 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    /* 0x98 */ 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// clang-format on

}  // namespace

char32_t ToCodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t{byte};
}

bool FromCodePoint(char32_t codePoint, unsigned char& byte)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        utf8::Append(ToCodePoint(static_cast<unsigned char>(b)), out);
    return out;
}

bool FromUtf8(std::string_view text, std::string& bytes)
{
    bytes.clear();
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        unsigned char b = 0;
        const std::size_t length = utf8::SequenceAt(text, i, c);
        if (length == 0 || !FromCodePoint(c, b))
            return false;
        bytes += static_cast<char>(b);
        i += length;
    }
    return true;
}

}  // namespace cp1252
