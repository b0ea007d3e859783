#include "Output.h"

#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Cp1252.h"
#include "Genres.h"
#include "InfoReport.h"

namespace {

using Json = nlohmann::ordered_json;  // keys in the order written, for people reading it

// The table's name, or null for 148-255, which name no genre.
const char* GenreName(std::int32_t genre)
{
    return genre >= 0 && genre < g_genreCount ? g_genreNames[genre] : nullptr;
}

std::string GenreText(std::int32_t genre)
{
    const char* name = GenreName(genre);
    return std::string(name != nullptr ? name : "none") + " (" + std::to_string(genre) + ")";
}

// An enumeration as its number and the report's display name for it.
template <typename Enumeration>
Json NamedValue(Enumeration value)
{
    std::ostringstream name;
    name << value;
    return Json{{"number", static_cast<std::int32_t>(value)}, {"name", name.str()}};
}

Json GenreValue(std::int32_t genre)
{
    const char* name = GenreName(genre);
    return Json{{"index", genre}, {"name", name != nullptr ? Json(name) : Json(nullptr)}};
}

}  // namespace

std::string WithPlatformLineEnds(const std::string& crlfText)
{
    std::string text;
    text.reserve(crlfText.size());
    for (std::size_t i = 0; i < crlfText.size(); ++i) {
        if (!(crlfText[i] == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n'))
            text += crlfText[i];
    }
    return text;
}

std::string TagSection(const CMpegAudioFile& record)
{
    if ((record.m_nValidity & VALID_TAG) == 0)
        return "No ID3v1 tag.\n";
    return "--- ID3v1 tag ---\n"
           "Title: " + cp1252::ToUtf8(record.m_strTitle) + "\n"
           "Artist: " + cp1252::ToUtf8(record.m_strArtist) + "\n"
           "Album: " + cp1252::ToUtf8(record.m_strAlbum) + "\n"
           "Track: " + std::to_string(record.m_nTrack) + "\n"
           "Year: " + cp1252::ToUtf8(record.m_strYear) + "\n"
           "Genre: " + GenreText(record.m_nGenre) + "\n"
           "Comment: " + cp1252::ToUtf8(record.m_strComment) + "\n";
}

std::string JsonLine(const CMpegAudioFile& record, bool opened, const std::string& path)
{
    Json line{{"path", path}, {"opened", opened}};
    if (opened) {
        line["valid_data"] = (record.m_nValidity & VALID_DATA) != 0;
        line["valid_tag"] = (record.m_nValidity & VALID_TAG) != 0;
        line["frames"] = record.m_nFrames;
        line["length_seconds"] = record.m_nLength;
        line["version"] = NamedValue(record.m_nVersion);
        line["layer"] = record.m_nLayer;
        line["crc"] = record.m_bProtected != 0;
        line["bitrate_kbps"] = record.m_nBitrate;
        line["sample_rate_hz"] = record.m_nSampleRate;
        line["channel_mode"] = NamedValue(record.m_nChannelMode);
        line["emphasis"] = NamedValue(record.m_nEmphasis);
        line["copyrighted"] = record.m_bCopyright != 0;
        line["original"] = record.m_bOriginal != 0;
        line["title"] = cp1252::ToUtf8(record.m_strTitle);
        line["artist"] = cp1252::ToUtf8(record.m_strArtist);
        line["album"] = cp1252::ToUtf8(record.m_strAlbum);
        line["year"] = cp1252::ToUtf8(record.m_strYear);
        line["comment"] = cp1252::ToUtf8(record.m_strComment);
        line["track"] = record.m_nTrack;
        line["genre"] = GenreValue(record.m_nGenre);
    }
    // A path need not be UTF-8 on Linux; bytes that are not become U+FFFD, never an error.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string GenreList()
{
    std::ostringstream list;
    for (std::int32_t i = 0; i < g_genreCount; ++i)
        list << std::setw(3) << i << "  " << g_genreNames[i] << '\n';
    return list.str();
}
