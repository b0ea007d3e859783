#pragma once
// The tag fields a command line asks to change. Every value is checked and turned into
// tag bytes before any file is touched, so a refused command writes nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MpegAudioFile.h"

struct TagEdit {
    // Tag bytes (Windows-1252); a field left empty here keeps what the file holds.
    std::optional<std::string> title, artist, album, year, comment;
    std::optional<std::int32_t> track;
    std::optional<std::int32_t> genre;
};

// UTF-8 text to tag bytes. False when it is not UTF-8 or Windows-1252 cannot hold it.
bool TagBytesFromUtf8(const std::string& utf8, std::string& bytes);

// A genre name in any case, an index 0-147, 255, or "none" (255).
bool ParseGenre(const std::string& text, std::int32_t& genre);

// A whole decimal number that fits 32 bits; WriteTag clamps it to 0-255 itself.
bool ParseTrack(const std::string& text, std::int32_t& track);

// The track byte WriteTag stores for `track`.
std::int32_t StoredTrack(std::int32_t track);

// Sets the given fields of a record that holds the file's current tag.
void ApplyEdit(const TagEdit& edit, CMpegAudioFile& record);

// The FIELD_ bits of the fields the edit gives: the only ones its write changes.
std::uint32_t FieldsOf(const TagEdit& edit);

struct FieldCut {
    const char* field;
    std::size_t place;  // bytes the tag has for it
    std::string kept;   // the bytes WriteTag keeps
};

// The fields of `record` that WriteTag will cut to their places.
std::vector<FieldCut> FieldsToCut(const CMpegAudioFile& record);
