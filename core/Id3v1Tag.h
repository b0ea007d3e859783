// SPDX-License-Identifier: MIT
#pragma once
// The ID3v1 tag as bytes: the last 128 bytes of a file, when they begin with "TAG". The
// layout is the field table's (TagFields.h). A write and its preview both go through
// WriteFields, so what a preview shows is what the write puts into the same tag.

#include <array>
#include <cstddef>
#include <cstdint>

#include "FileAccess.h"
#include "TagFields.h"

using TagBytes = std::array<unsigned char, kTagSize>;

// What the end of a file holds.
enum class EndTag {
    Found,      // a tag: its bytes are read
    None,       // no tag: the file is shorter than one, or its last bytes are not one
    Unreadable  // the read failed: an I/O error, so nobody can tell
};

// Reads the last 128 bytes of an open file into `tag`. A writer must not go on after
// Unreadable: it would append a second tag behind a first one it could not see.
EndTag ReadEndTag(AudioFileHandle& file, TagBytes& tag);

// Whether the bytes begin with "TAG" (compared byte by byte: "tag" is no tag).
bool HoldsTag(const TagBytes& tag);

// The fields a tag holds. The comment is 28 bytes and the track byte 126 in the ID3v1.1
// form (byte 125 zero), else the comment is 30 bytes and there is no track.
TagValues ReadFields(const TagBytes& tag);

// A tag without text, track or genre.
TagBytes EmptyTag();

// Writes the `fields` (FIELD_ bits) of `values` into `tag`; the other fields keep their
// bytes. A text field's place is cleared, then holds as many of the text's bytes as it
// takes: the comment takes 28 where the track (the one written, else the tag's) is not 0.
// A track written as 0 leaves an ID3v1.0 tag's comment bytes as they are.
void WriteFields(TagBytes& tag, const TagValues& values, std::uint32_t fields);

// The bytes a text field has in this tag's form: the comment's are 28 in the ID3v1.1
// form (byte 125 zero), else 30.
std::size_t WidthIn(const TagBytes& tag, TagField field);

// The track a tag holds: byte 126 in the ID3v1.1 form, else 0.
std::int32_t TrackOf(const TagBytes& tag);
