// SPDX-License-Identifier: MIT
#pragma once
// The 10-byte header of an ID3v2 tag, which the frame walk skips and the check measures:
//
//   offset  length  field
//        0       3  "ID3"
//        3       2  major version and revision, each below 0xFF (2.2, 2.3, 2.4)
//        5       1  flags: 0x80 unsynchronisation, 0x40 extended header, 0x10 footer
//        6       4  size: a 28-bit "syncsafe" number, 7 bits a byte (each below 0x80),
//                   most significant first; it excludes this header and the footer
//
// A tag with the footer flag ends in 10 more bytes, the header again with "3DI" in
// place of "ID3"; a tag at the end of a file is found by that footer.

#include <cstddef>

#include "FileAccess.h"

namespace id3v2 {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kFooterSize = 10;
constexpr unsigned char kUnsynchronisationFlag = 0x80;
constexpr unsigned char kExtendedHeaderFlag = 0x40;
constexpr unsigned char kFooterFlag = 0x10;

// Whether the header's fields after the marker can belong to a tag: versions below 0xFF,
// size bytes below 0x80. `h` holds kHeaderSize bytes.
constexpr bool HasValidFields(const unsigned char* h)
{
    return h[3] < 0xFF && h[4] < 0xFF && h[6] < 0x80 && h[7] < 0x80 && h[8] < 0x80 && h[9] < 0x80;
}

constexpr bool IsHeader(const unsigned char* h)
{
    return h[0] == 'I' && h[1] == 'D' && h[2] == '3' && HasValidFields(h);
}

// The footer of a tag that has one: the header's fields behind "3DI".
constexpr bool IsFooter(const unsigned char* h)
{
    return h[0] == '3' && h[1] == 'D' && h[2] == 'I' && HasValidFields(h);
}

// A syncsafe number: four bytes of seven bits each, the first most significant.
constexpr FileOffset Syncsafe(const unsigned char* b)
{
    return (FileOffset{b[0]} << 21) | (FileOffset{b[1]} << 14) | (FileOffset{b[2]} << 7)
        | FileOffset{b[3]};
}

// The size field: the bytes between the header and the footer (or the tag's end).
constexpr FileOffset BodySize(const unsigned char* h)
{
    return Syncsafe(h + 6);
}

// The whole tag as its header describes it: header, body and the footer flag 0x10 announces.
constexpr FileOffset TotalSize(const unsigned char* h)
{
    const FileOffset footer = (h[5] & kFooterFlag) != 0 ? FileOffset{kFooterSize} : 0;
    return FileOffset{kHeaderSize} + BodySize(h) + footer;
}

}  // namespace id3v2
