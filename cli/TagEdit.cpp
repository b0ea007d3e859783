#include "TagEdit.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Cp1252.h"
#include "Genres.h"

namespace {

// The places WriteTag cuts each field to. The comment gives up its last two bytes to
// the ID3v1.1 track marker whenever the track is not 0.
constexpr std::size_t kTextPlace = 30;
constexpr std::size_t kYearPlace = 4;
constexpr std::size_t kCommentWithTrackPlace = 28;
constexpr std::int32_t kTrackMax = 255;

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

void AddCutIfLonger(std::vector<FieldCut>& cuts, const char* field, const std::string& value,
                    std::size_t place)
{
    if (value.size() > place)
        cuts.push_back({field, place, value.substr(0, place)});
}

}  // namespace

bool TagBytesFromUtf8(const std::string& utf8, std::string& bytes)
{
    return cp1252::FromUtf8(utf8, bytes);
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

std::int32_t StoredTrack(std::int32_t track)
{
    return std::clamp(track, 0, kTrackMax);
}

void ApplyEdit(const TagEdit& edit, CMpegAudioFile& record)
{
    if (edit.title)
        record.SetTitle(*edit.title);
    if (edit.artist)
        record.SetArtist(*edit.artist);
    if (edit.album)
        record.SetAlbum(*edit.album);
    if (edit.year)
        record.SetYear(*edit.year);
    if (edit.comment)
        record.SetComment(*edit.comment);
    if (edit.track)
        record.m_nTrack = *edit.track;
    if (edit.genre)
        record.m_nGenre = *edit.genre;
}

std::uint32_t FieldsOf(const TagEdit& edit)
{
    return (edit.title ? FIELD_TITLE : 0u) | (edit.artist ? FIELD_ARTIST : 0u)
        | (edit.album ? FIELD_ALBUM : 0u) | (edit.year ? FIELD_YEAR : 0u)
        | (edit.comment ? FIELD_COMMENT : 0u) | (edit.track ? FIELD_TRACK : 0u)
        | (edit.genre ? FIELD_GENRE : 0u);
}

std::vector<FieldCut> FieldsToCut(const CMpegAudioFile& record)
{
    std::vector<FieldCut> cuts;
    AddCutIfLonger(cuts, "title", record.m_strTitle, kTextPlace);
    AddCutIfLonger(cuts, "artist", record.m_strArtist, kTextPlace);
    AddCutIfLonger(cuts, "album", record.m_strAlbum, kTextPlace);
    AddCutIfLonger(cuts, "year", record.m_strYear, kYearPlace);
    AddCutIfLonger(cuts, "comment", record.m_strComment,
                   record.m_nTrack != 0 ? kCommentWithTrackPlace : kTextPlace);
    return cuts;
}
