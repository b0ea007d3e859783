// SPDX-License-Identifier: MIT
#pragma once
// The data behind CodePage.h, for CodePage.cpp: each page's characters of the bytes 0x80
// to 0xFF (the bytes below are ASCII in every page), the same 128 sorted by code point
// for the way back, and the Windows-1258 decompositions. The tables themselves are in
// CodePageTables.cpp.

#include <array>
#include <cstddef>

#include "CodePage.h"

namespace codepage::detail {

constexpr std::size_t kHighBytes = 128;
constexpr unsigned char kFirstHighByte = 0x80;

using HighHalf = std::array<char32_t, kHighBytes>;

struct ByteOf {
    char32_t codePoint = 0;
    unsigned char byte = 0;
};
using ByCodePoint = std::array<ByteOf, kHighBytes>;

struct PageTable {
    HighHalf characters;      // byte 0x80 + i stands for characters[i]
    ByCodePoint byCodePoint;  // the same pairs, in increasing code point order
};

// The table of `page`.
const PageTable& TableOf(Page page);

// The byte of `codePoint` above 0x7F, by binary search.
constexpr bool FindHighByte(const ByCodePoint& table, char32_t codePoint, unsigned char& byte)
{
    std::size_t low = 0;
    std::size_t high = table.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (table[middle].codePoint < codePoint)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == table.size() || table[low].codePoint != codePoint)
        return false;
    byte = table[low].byte;
    return true;
}

// A character Windows-1258 lacks as one byte, as a letter it has followed by one of its
// combining marks.
struct Decomposition {
    char32_t composed = 0;
    char32_t base = 0;
    char32_t mark = 0;
};

// The Windows-1258 decomposition of `composed`; false when it has none.
bool FindWindows1258Decomposition(char32_t composed, Decomposition& decomposition);

}  // namespace codepage::detail
