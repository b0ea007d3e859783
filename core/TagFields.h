// SPDX-License-Identifier: MIT
#pragma once
// The seven fields of the ID3v1 tag, described once: where each lies in the tag's 128
// bytes, how many it takes, and what the rest of the program calls it. The tag's reader
// and writer, the command line's options, warnings and output and the dialog's fields
// all take their layout and their loops over the fields from here.
//
//   offset  length  field
//        0       3  "TAG"
//        3      30  title
//       33      30  artist
//       63      30  album
//       93       4  year
//       97      30  comment (ID3v1.0: byte 125 is not zero)
//       97      28  comment (ID3v1.1: byte 125 is zero ...)
//      126       1  track   (... and this byte is the track number)
//      127       1  genre index
//
// Text fields end at their first zero byte or at their full length; nothing is trimmed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Genres.h"

enum class TagField : std::uint8_t { Title, Artist, Album, Year, Comment, Track, Genre };

enum class FieldKind : std::uint8_t {
    Text,   // bytes of the tag's code page, up to the first zero
    Track,  // one byte, 0 for none; only the ID3v1.1 form holds it
    Genre,  // one byte: an index into the genre names, 255 for none
};

struct TagFieldLayout {
    TagField field;
    FieldKind kind;
    const char* name;    // "title": the command line's option and the JSON member
    std::size_t offset;  // in the tag
    std::size_t width;   // bytes; the comment's in the ID3v1.0 form, without a track
};

// clang-format off
constexpr TagFieldLayout kTagFields[] = {
    //  field              kind              name       offset  width
    {TagField::Title,   FieldKind::Text,  "title",        3,    30},
    {TagField::Artist,  FieldKind::Text,  "artist",      33,    30},
    {TagField::Album,   FieldKind::Text,  "album",       63,    30},
    {TagField::Year,    FieldKind::Text,  "year",        93,     4},
    {TagField::Comment, FieldKind::Text,  "comment",     97,    30},
    {TagField::Track,   FieldKind::Track, "track",      126,     1},
    {TagField::Genre,   FieldKind::Genre, "genre",      127,     1},
};
// clang-format on
constexpr std::size_t kTagFieldCount = sizeof kTagFields / sizeof kTagFields[0];

constexpr std::size_t kTagSize = 128;
// Zero in the ID3v1.1 form, whose comment gives its last two bytes to this marker and
// the track.
constexpr std::size_t kId3v11Marker = 125;
constexpr std::size_t kCommentWidthWithTrack = 28;
constexpr std::int32_t kTrackMax = 255;

constexpr std::size_t IndexOf(TagField field)
{
    return static_cast<std::size_t>(field);
}

constexpr const TagFieldLayout& LayoutOf(TagField field)
{
    return kTagFields[IndexOf(field)];
}

constexpr bool RowsAreInFieldOrder()
{
    for (std::size_t i = 0; i < kTagFieldCount; ++i) {
        if (IndexOf(kTagFields[i].field) != i)
            return false;
    }
    return true;
}
static_assert(RowsAreInFieldOrder(), "LayoutOf finds a field's row by its number");

// The text fields, in the table's order.
constexpr TagField kTextFields[] = {TagField::Title, TagField::Artist, TagField::Album,
                                    TagField::Year, TagField::Comment};
constexpr std::size_t kTextFieldCount = sizeof kTextFields / sizeof kTextFields[0];

constexpr bool IsText(TagField field)
{
    return LayoutOf(field).kind == FieldKind::Text;
}

// The fields a write sets, as bits; the others keep the bytes the file holds.
constexpr std::uint32_t FieldBit(TagField field)
{
    return 1u << IndexOf(field);
}
constexpr std::uint32_t FIELD_TITLE = FieldBit(TagField::Title);
constexpr std::uint32_t FIELD_ARTIST = FieldBit(TagField::Artist);
constexpr std::uint32_t FIELD_ALBUM = FieldBit(TagField::Album);
constexpr std::uint32_t FIELD_YEAR = FieldBit(TagField::Year);
constexpr std::uint32_t FIELD_COMMENT = FieldBit(TagField::Comment);
constexpr std::uint32_t FIELD_TRACK = FieldBit(TagField::Track);
constexpr std::uint32_t FIELD_GENRE = FieldBit(TagField::Genre);
constexpr std::uint32_t FIELD_ALL = (1u << kTagFieldCount) - 1;

// The bytes a text field holds in a tag whose track is `track`: the comment gives up two
// to the ID3v1.1 marker and the track whenever the track is not 0.
constexpr std::size_t TextWidth(TagField field, std::int32_t track)
{
    return field == TagField::Comment && track != 0 ? kCommentWidthWithTrack
                                                    : LayoutOf(field).width;
}

// The track byte a tag stores for `track`: below 0 gives 0, above 255 gives 255.
constexpr std::int32_t StoredTrack(std::int32_t track)
{
    return track < 0 ? 0 : track > kTrackMax ? kTrackMax : track;
}

// The values of the seven fields: the texts as bytes of the tag's code page, the track
// (0 for none) and the genre index (GENRE_NONE for none).
struct TagValues {
    std::array<std::string, kTextFieldCount> texts;
    std::int32_t track = 0;
    std::int32_t genre = GENRE_NONE;

    std::string& Text(TagField field) { return texts[IndexOf(field)]; }
    const std::string& Text(TagField field) const { return texts[IndexOf(field)]; }

    friend bool operator==(const TagValues& a, const TagValues& b)
    {
        return a.texts == b.texts && a.track == b.track && a.genre == b.genre;
    }
    friend bool operator!=(const TagValues& a, const TagValues& b) { return !(a == b); }
};
