#include "Terminal.h"

#include <cstdint>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The length of the valid UTF-8 sequence at `i` and its code point, or 0 where the byte
// there begins none.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, char32_t& c)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        length = 2;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        length = 3;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendHexEscape(std::string& out, const char* prefix, std::uint32_t value, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}

void AppendEscapedControl(std::string& out, char32_t c)
{
    switch (c) {
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        AppendHexEscape(out, "\\x", static_cast<std::uint32_t>(c), 2);
    }
}

}  // namespace

bool IsTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) != 0;
#endif
}

std::string EscapeForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, i, c);
        if (length == 0) {
#ifdef _WIN32
            // Names are bytes of the ANSI code page there, and the console shows a byte
            // that is not UTF-8 as that code page's character (WindowsCommandLine.h).
            out += text[i];
#else
            AppendHexEscape(out, "\\x", static_cast<unsigned char>(text[i]), 2);
#endif
            ++i;
        } else {
            if (IsControl(c))
                AppendEscapedControl(out, c);
            else
                out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string EscapeJsonForTerminal(std::string_view json)
{
    // JSON escapes U+0000-U+001F itself; the rest can only stand inside strings.
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(json, i, c);
        if (length > 0 && c >= 0x7F && c <= 0x9F)
            AppendHexEscape(out, "\\u", static_cast<std::uint32_t>(c), 4);
        else
            out.append(json.substr(i, length > 0 ? length : 1));
        i += length > 0 ? length : 1;
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8SequenceAt(text, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
