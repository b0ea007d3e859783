// SPDX-License-Identifier: MIT
#include "Utf16.h"

#include "Utf8.h"

namespace utf16 {
namespace {

// Turns UTF-16 into bytes and back, with one template for each direction that serves every 16-bit
// character type; the public overloads only pick the type. Going out, a surrogate pair is joined
// into one code point before utf8::Append writes it. Coming back, the strict decoder is asked
// first, and only where it finds nothing are three bytes tried as a lone surrogate. The ranges
// below decide both what counts as a pair and how it is split.
constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

constexpr bool IsHighSurrogate(char32_t c)
{
    return c >= kFirstHighSurrogate && c < kFirstLowSurrogate;
}

constexpr bool IsLowSurrogate(char32_t c)
{
    return c >= kFirstLowSurrogate && c <= kLastSurrogate;
}

// The surrogate whose three-byte form starts at `i` (ED A0..BF 80..BF), or 0.
char32_t SurrogateAt(std::string_view s, std::size_t i)
{
    // The subtraction cannot wrap, as the caller keeps `i` below the size.
    if (s.size() - i < 3)
        return 0;
    const auto b0 = static_cast<unsigned char>(s[i]);
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80)
        return 0;
    // ED A0 80 gives 0xD000 | 0x20 << 6 | 0 = 0xD800. The result is at least 0xD800, so 0 is free
    // to mean "none".
    return 0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
}

// Every 16-bit character type the conversions serve.
template <typename Char>
std::string ToUtf8Of(std::basic_string_view<Char> text)
{
    static_assert(sizeof(Char) == 2, "UTF-16 code units");
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        if (IsHighSurrogate(c) && i + 1 < text.size()
            && IsLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
            // Steps over the low half too, so that it is not written again. D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            const char32_t low = static_cast<char16_t>(text[++i]);
            c = kFirstSupplementary + ((c - kFirstHighSurrogate) << 10)
                + (low - kFirstLowSurrogate);
        }
        // utf8::Append writes a lone surrogate in its three-byte form, as any value below
        // U+10000.
        utf8::Append(c, out);
    }
    return out;
}

template <typename Char>
void AppendUnits(char32_t c, std::basic_string<Char>& out)
{
    if (c < kFirstSupplementary) {
        out += static_cast<Char>(c);
        return;
    }
    // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00.
    out += static_cast<Char>(kFirstHighSurrogate + ((c - kFirstSupplementary) >> 10));
    out += static_cast<Char>(kFirstLowSurrogate + ((c - kFirstSupplementary) & 0x3FF));
}

template <typename Char>
bool FromUtf8Of(std::string_view utf8, std::basic_string<Char>& text)
{
    static_assert(sizeof(Char) == 2, "UTF-16 code units");
    text.clear();
    // Enough for any input: no sequence makes more units than it has bytes.
    text.reserve(utf8.size());
    bool afterHigh = false;  // the last character was a lone high surrogate
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        std::size_t length = utf8::SequenceAt(utf8, i, c);
        if (length == 0) {
            c = SurrogateAt(utf8, i);
            // ED A0 BD ED B8 80 fails here at its second half; accepted, it would give the same
            // units as the four-byte form of U+1F600.
            if (c == 0 || (afterHigh && IsLowSurrogate(c)))
                return false;
            length = 3;
        }
        // Any other character in between clears this, so only directly adjacent halves are
        // refused.
        afterHigh = IsHighSurrogate(c);
        AppendUnits(c, text);
        i += length;
    }
    return true;
}

}  // namespace

std::string ToUtf8(std::u16string_view text)
{
    return ToUtf8Of(text);
}

bool FromUtf8(std::string_view utf8, std::u16string& text)
{
    return FromUtf8Of(utf8, text);
}

#ifdef _WIN32
std::string ToUtf8(std::wstring_view text)
{
    return ToUtf8Of(text);
}

bool FromUtf8(std::string_view utf8, std::wstring& text)
{
    return FromUtf8Of(utf8, text);
}
#endif

}  // namespace utf16
