// SPDX-License-Identifier: MIT
#include "EndTags.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "Id3v2Header.h"
#include "TagFields.h"

namespace {

// Finds the tags at the end of a file one by one, stepping backwards from the last byte until no
// known tag ends there. FindEndTags holds the loop: tags.start is both the result so far and the
// place where the next look ends. EndTagReader tries the kinds in a fixed order and reads through
// Bytes, which answers null for places below the floor. The ok flag keeps a failed read apart from
// a missing tag; it ends the loop and makes FindEndTags return false.
constexpr auto kId3v1Size = static_cast<FileOffset>(kTagSize);
constexpr FileOffset kId3v1ExtendedSize = 227;
constexpr FileOffset kApeFooterSize = kApeHeaderSize;
constexpr std::uint32_t kApeHasHeader = 0x80000000u;
constexpr FileOffset kLyricsBeginSize = 11;  // "LYRICSBEGIN"
constexpr FileOffset kLyricsEndSize = 9;     // "LYRICSEND", "LYRICS200"
constexpr FileOffset kLyrics2SizeDigits = 6;
constexpr FileOffset kLyrics1MaxLyrics = 5100;

// Checks no length, so the caller must hold at least as many bytes as text has letters. The
// terminating zero is not compared, and case counts.
bool Is(const unsigned char* bytes, const char* text)
{
    return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

// A tag found: where it begins (so where the next look ends) and what it is.
struct Found {
    FileOffset start = 0;
    EndTagKind kind = EndTagKind::Id3v1;
};

// Looks at the tags that may end at `end`, each above `floor`, one kind after another.
class EndTagReader {
public:
    EndTagReader(StreamWindow& window, FileOffset floor)
        : m_window(window),
          m_floor(floor)
    {
    }

    // Whether a tag ends at `end`; false in `ok` on an I/O error.
    bool TagEndingAt(FileOffset end, Found& found, bool& ok)
    {
        // The first kind that matches fills found; the others leave it untouched. Once ok is
        // false, a later call tries nothing, which stops the caller's loop.
        return ok
            && (Id3v1(end, found, ok) || Ape(end, found, ok) || Lyrics3v2(end, found, ok)
                || Lyrics3v1(end, found, ok) || Id3v2(end, found, ok));
    }

    // The extended tag that lies right before the ID3v1 tag at `id3v1Start`.
    bool Id3v1Extended(FileOffset id3v1Start, Found& found, bool& ok)
    {
        const FileOffset start = id3v1Start - kId3v1ExtendedSize;
        const unsigned char* tag = Bytes(start, 4, ok);
        if (tag == nullptr || !Is(tag, "TAG+"))
            return false;
        found = {start, EndTagKind::Id3v1Extended};
        return true;
    }

private:
    // The `size` bytes at `offset`, when they lie above the floor and the file has them.
    const unsigned char* Bytes(FileOffset offset, FileOffset size, bool& ok)
    {
        // Null with ok still true means that no tag can be here, not an error. A size of zero
        // comes from Lyrics3v1 when its end marker begins right at the floor.
        if (offset < m_floor || size <= 0)
            return nullptr;
        const unsigned char* bytes = nullptr;
        std::size_t shown = 0;
        if (!m_window.Look(offset, static_cast<std::size_t>(size), bytes, shown)) {
            ok = false;
            return nullptr;
        }
        return shown >= static_cast<std::size_t>(size) ? bytes : nullptr;
    }

    bool Id3v1(FileOffset end, Found& found, bool& ok)
    {
        const unsigned char* tag = Bytes(end - kId3v1Size, kId3v1Size, ok);
        if (tag == nullptr || !Is(tag, "TAG"))
            return false;
        found = {end - kId3v1Size, EndTagKind::Id3v1};
        return true;
    }

    bool Ape(FileOffset end, Found& found, bool& ok)
    {
        const unsigned char* footer = Bytes(end - kApeFooterSize, kApeFooterSize, ok);
        if (footer == nullptr || !Is(footer, "APETAGEX"))
            return false;
        // The size leaves out the header: 100 bytes of items give 132, so the tag begins 132 bytes
        // before end without a header and 164 with one.
        const FileOffset size = ApeSizeIn(footer);
        const bool header = (LittleEndian32(footer + 20) & kApeHasHeader) != 0;
        const FileOffset start = end - size - (header ? kApeFooterSize : 0);
        // A size too small for the footer itself is refused, which also keeps start below end so
        // that the search moves on.
        if (size < kApeFooterSize)
            return false;
        if (header) {
            const unsigned char* lead = Bytes(start, kApeFooterSize, ok);
            if (lead == nullptr || !Is(lead, "APETAGEX"))
                return false;
        } else if (start < m_floor) {
            // Without a header nothing is read at start, so Bytes has not compared it with the
            // floor.
            return false;
        }
        found = {start, EndTagKind::Ape};
        return true;
    }

    bool Lyrics3v2(FileOffset end, Found& found, bool& ok)
    {
        const FileOffset trailer = kLyrics2SizeDigits + kLyricsEndSize;
        const unsigned char* tail = Bytes(end - trailer, trailer, ok);
        if (tail == nullptr || !Is(tail + kLyrics2SizeDigits, "LYRICS200"))
            return false;
        // The digits 000200 give 200, which counts neither the digits nor LYRICS200, so the tag
        // begins 215 bytes before end.
        FileOffset size = 0;
        for (FileOffset i = 0; i < kLyrics2SizeDigits; ++i) {
            if (tail[i] < '0' || tail[i] > '9')
                return false;
            size = size * 10 + (tail[i] - '0');
        }
        const FileOffset start = end - trailer - size;
        const unsigned char* begin = Bytes(start, kLyricsBeginSize, ok);
        if (size < kLyricsBeginSize || begin == nullptr || !Is(begin, "LYRICSBEGIN"))
            return false;
        found = {start, EndTagKind::Lyrics3v2};
        return true;
    }

    // The lyrics hold no "LYRICSBEGIN" of their own, so the nearest one before the end
    // begins the tag.
    bool Lyrics3v1(FileOffset end, Found& found, bool& ok)
    {
        const unsigned char* tail = Bytes(end - kLyricsEndSize, kLyricsEndSize, ok);
        if (tail == nullptr || !Is(tail, "LYRICSEND"))
            return false;
        const FileOffset lyricsEnd = end - kLyricsEndSize;
        // The search covers at most 5111 bytes, cut short at the floor: with the floor at 0 and
        // the lyrics ending at 2000, reach becomes 2000 and at runs from 1989 down to 0. A reach
        // under 11 has no room for the marker, and the loop does not run.
        FileOffset reach = kLyrics1MaxLyrics + kLyricsBeginSize;
        if (lyricsEnd - reach < m_floor)
            reach = lyricsEnd - m_floor;
        const unsigned char* region = Bytes(lyricsEnd - reach, reach, ok);
        if (region == nullptr)
            return false;
        for (FileOffset at = reach - kLyricsBeginSize; at >= 0; --at) {
            if (Is(region + at, "LYRICSBEGIN")) {
                found = {lyricsEnd - reach + at, EndTagKind::Lyrics3v1};
                return true;
            }
        }
        return false;
    }

    bool Id3v2(FileOffset end, Found& found, bool& ok)
    {
        const auto footerSize = static_cast<FileOffset>(id3v2::kFooterSize);
        const unsigned char* footer = Bytes(end - footerSize, footerSize, ok);
        if (footer == nullptr || !id3v2::IsFooter(footer))
            return false;
        // A footer alone is not enough: the length it gives must lead back to a header above the
        // floor.
        const FileOffset start = end - id3v2::TotalSize(footer);
        const unsigned char* header = Bytes(start, footerSize, ok);
        if (header == nullptr || !id3v2::IsHeader(header))
            return false;
        found = {start, EndTagKind::Id3v2};
        return true;
    }

    StreamWindow& m_window;
    FileOffset m_floor;
};

}  // namespace

const char* EndTagName(EndTagKind kind)
{
    switch (kind) {
    case EndTagKind::Id3v1:
        return "an ID3v1 tag";
    case EndTagKind::Id3v1Extended:
        return "an extended ID3v1 tag";
    case EndTagKind::Ape:
        return "an APEv2 tag";
    case EndTagKind::Lyrics3v1:
    case EndTagKind::Lyrics3v2:
        return "a Lyrics3 tag";
    case EndTagKind::Id3v2:
        return "an ID3v2 tag";
    }
    return "a tag";
}

bool FindEndTags(StreamWindow& window, FileOffset floor, FileOffset size, EndTags& tags)
{
    // The loop adds to the counts, so what an earlier search left in tags must go first.
    tags = EndTags{};
    tags.start = size;
    // One look at the last bytes serves the looks at the common tags (an ID3v1 tag and
    // a Lyrics3 or APEv2 tag before it) without a load each.
    constexpr FileOffset kLastBytes = 16 * 1024;
    const unsigned char* bytes = nullptr;
    std::size_t shown = 0;
    const FileOffset from = std::max(floor, size - kLastBytes);
    if (from < size && !window.Look(from, static_cast<std::size_t>(size - from), bytes, shown))
        return false;
    EndTagReader reader(window, floor);
    Found found;
    bool ok = true;
    while (reader.TagEndingAt(tags.start, found, ok)) {
        ++tags.count[static_cast<int>(found.kind)];
        // Overwritten on each pass, so the tag nearest the audio is the one that remains.
        tags.innermost = found.kind;
        tags.innermostEnd = tags.start;
        tags.start = found.start;
        // Looked for only here, because the extended tag is found by its distance from an ID3v1
        // tag.
        if (found.kind == EndTagKind::Id3v1 && reader.Id3v1Extended(tags.start, found, ok)) {
            ++tags.count[static_cast<int>(found.kind)];
            tags.innermost = found.kind;
            tags.start = found.start;
        }
    }
    return ok;
}
