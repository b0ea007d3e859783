// SPDX-License-Identifier: MIT
#include "Utf8.h"

namespace utf8 {

// Encodes and decodes one code point at a time. The encoder picks the length by the size of the
// value and does not check for surrogates, which the UTF-16 conversion relies on; the decoder
// refuses them, so the two are not exact inverses.
void Append(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t SequenceAt(std::string_view s, std::size_t i, char32_t& c)
{
    // Reads without a check: `i` must lie below the size.
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    // The least value that needs this length. C0 80 decodes to 0, below 0x80, and so is refused as
    // overlong.
    char32_t smallest = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        length = 2;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        length = 3;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        length = 4;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // Comes before the loop, which reads all the continuation bytes.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // `c` has been overwritten even where 0 is returned, so callers must go by the length.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace utf8
