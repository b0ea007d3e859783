// SPDX-License-Identifier: MIT
#include "TagEdit.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Genres.h"

namespace {

bool SameIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool ParseWholeNumber(const std::string& text, std::int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

bool TagBytesFromUtf8(codepage::Page page, const std::string& utf8, std::string& bytes,
                      codepage::Refusal& refusal)
{
    return codepage::FromUtf8(page, utf8, bytes, refusal);
}

bool ParseGenre(const std::string& text, std::int32_t& genre)
{
    if (SameIgnoringCase(text, "none")) {
        genre = GENRE_NONE;
        return true;
    }
    if (AllDigits(text)) {
        // Indexes past the table, other than 255, name no genre and are refused.
        return ParseWholeNumber(text, genre) && (genre < g_genreCount || genre == GENRE_NONE);
    }
    for (std::int32_t i = 0; i < g_genreCount; ++i) {
        if (SameIgnoringCase(text, g_genreNames[i])) {
            genre = i;
            return true;
        }
    }
    return false;
}

bool ParseTrack(const std::string& text, std::int32_t& track)
{
    return ParseWholeNumber(text, track);
}

std::vector<FieldCut> CutsOf(const TagEdit& edit, const TagBytes& tag)
{
    std::vector<FieldCut> cuts;
    if (edit.remove)
        return cuts;
    // The write's own rule decides: a field is cut where the tag it writes holds less of
    // it than was meant, the text given or, for a field not given, the text it had (a
    // track given to an ID3v1.0 tag takes the last two bytes of its comment).
    TagBytes after = tag;
    WriteFields(after, edit.values, edit.fields);
    const TagValues before = ReadFields(tag);
    const TagValues written = ReadFields(after);
    for (const TagField field : kTextFields) {
        const bool given = (edit.fields & FieldBit(field)) != 0;
        const std::string& meant = given ? edit.values.Text(field) : before.Text(field);
        if (written.Text(field) != meant)
            cuts.push_back({field, WidthIn(after, field), written.Text(field)});
    }
    return cuts;
}
