// SPDX-License-Identifier: MIT
#pragma once
// The tag fields a command line asks to change. Every value is checked and turned into
// tag bytes before any file is touched, so a refused command writes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Id3v1Tag.h"
#include "TagFields.h"

struct TagEdit {
    TagValues values;          // tag bytes (in the code page in use) of the fields given
    std::uint32_t fields = 0;  // FIELD_ bits of the fields given; the others keep their bytes
    bool remove = false;       // remove the tag instead
};

// UTF-8 text to tag bytes of `page`. False, with what could not be taken, when it is not
// UTF-8 or the page cannot hold a character of it.
bool TagBytesFromUtf8(codepage::Page page, const std::string& utf8, std::string& bytes,
                      codepage::Refusal& refusal);

// A genre name in any case, an index 0-147, 255, or "none" (255).
bool ParseGenre(const std::string& text, std::int32_t& genre);

// A whole decimal number that fits 32 bits; the write stores it clamped to 0-255.
bool ParseTrack(const std::string& text, std::int32_t& track);

struct FieldCut {
    TagField field;
    std::size_t width;  // bytes the tag has for it
    std::string kept;   // the bytes the write keeps
};

// The text fields that a write of `edit` into `tag` cuts to their places, the ones given
// and the ones a new track shortens: worked out by the write's own rule (WriteFields), so
// the warning and the bytes agree.
std::vector<FieldCut> CutsOf(const TagEdit& edit, const TagBytes& tag);
