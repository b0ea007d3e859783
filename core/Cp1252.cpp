#include "Cp1252.h"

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

void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // The code page reaches no further than U+2122.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `i`, advancing it. False on a malformed, overlong or
// surrogate sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& c)
{
    const auto lead = static_cast<unsigned char>(s[i++]);
    int extra = 0;
    if (lead < 0x80) {
        c = lead;
        return true;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        c = lead & 0x1F;
        extra = 1;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        c = lead & 0x0F;
        extra = 2;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        c = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size())
            return false;
        const auto next = static_cast<unsigned char>(s[i++]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    return c >= kSmallest[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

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
        AppendUtf8(ToCodePoint(static_cast<unsigned char>(b)), out);
    return out;
}

bool FromUtf8(std::string_view utf8, std::string& bytes)
{
    bytes.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        unsigned char b = 0;
        if (!NextCodePoint(utf8, i, c) || !FromCodePoint(c, b))
            return false;
        bytes += static_cast<char>(b);
    }
    return true;
}

}  // namespace cp1252
