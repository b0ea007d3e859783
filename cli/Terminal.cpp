// SPDX-License-Identifier: MIT
#include "Terminal.h"

#include <cstdint>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "Utf8.h"

namespace {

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
        const std::size_t length = utf8::SequenceAt(text, i, c);
        if (length == 0) {
#ifdef _WIN32
            // Names there are UTF-8 but for a lone surrogate, which a Windows name may
            // hold and which keeps its three-byte form; the console shows it as itself
            // (WindowsCommandLine.h), so it stays, to name the file as it is.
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
        const std::size_t length = utf8::SequenceAt(json, i, c);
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
        const std::size_t length = utf8::SequenceAt(text, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
