// SPDX-License-Identifier: MIT
#pragma once
// The tags that follow the audio at the end of a file, found from the end backwards, in
// whatever order taggers stack them:
//
//   ID3v1      the last 128 bytes of a place, "TAG" first; two in a row, as some taggers
//              leave them, are two tags. "TAG+" 227 bytes before one is the extended
//              tag some players write, which belongs to it.
//   APEv2/v1   ends in a 32-byte footer: "APETAGEX", version (1000 or 2000), the size
//              of items and footer, the item count, flags (bit 31: a 32-byte header
//              leads the tag), 8 reserved bytes; numbers little-endian.
//   Lyrics3 v2 "LYRICSBEGIN", fields, six decimal digits giving the size of all from
//              "LYRICSBEGIN" to the end of the fields, "LYRICS200".
//   Lyrics3 v1 "LYRICSBEGIN", up to 5100 bytes of lyrics, "LYRICSEND".
//   ID3v2      a tag with a footer (Id3v2Header.h), found by its "3DI".

#include <cstdint>

#include "ByteOrder.h"
#include "FileAccess.h"
#include "StreamWindow.h"

// An APE tag's header and footer, alike but for a flag, and the size either gives: of
// the items and the footer.
constexpr FileOffset kApeHeaderSize = 32;
inline FileOffset ApeSizeIn(const unsigned char* headerOrFooter)
{
    return LittleEndian32(headerOrFooter + 12);
}

enum class EndTagKind { Id3v1, Id3v1Extended, Ape, Lyrics3v1, Lyrics3v2, Id3v2 };
constexpr int kEndTagKinds = 6;

// "an ID3v1 tag", "an APEv2 tag", ...
const char* EndTagName(EndTagKind kind);

struct EndTags {
    // Where the first of them begins, so where the audio must end; the file's size where
    // there are none.
    FileOffset start = 0;
    std::int64_t count[kEndTagKinds] = {};

    // The tag at `start`, and where it ends. An ID3v1 tag is known by three letters
    // only, which the last bytes of a frame may hold by chance: a frame that ends where
    // such a tag ends was audio, not a tag.
    EndTagKind innermost = EndTagKind::Id3v1;
    FileOffset innermostEnd = 0;

    bool Any(FileOffset size) const { return start < size; }
    std::int64_t Count(EndTagKind kind) const { return count[static_cast<int>(kind)]; }
};

// Finds the tags at the end of a file of `size` bytes, none reaching below `floor` (the
// end of the tags at its start). False on an I/O error.
[[nodiscard]] bool FindEndTags(StreamWindow& window, FileOffset floor, FileOffset size,
                               EndTags& tags);
