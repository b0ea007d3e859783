// SPDX-License-Identifier: MIT
#include "Output.h"

#include <cctype>
#include <cerrno>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Genres.h"
#include "InfoReport.h"
#include "Terminal.h"

using Json = nlohmann::ordered_json;  // keys in the order written, for people reading it

// `genre` is signed, so both ends are tested: a negative number or one at or past g_genreCount
// gives null instead of an index outside the table.
const char* GenreName(std::int32_t genre)
{
    return genre >= 0 && genre < g_genreCount ? g_genreNames[genre] : nullptr;
}

namespace {

// The number is printed even without a name, so 200 reads "none (200)" and the stored value is not
// lost.
std::string GenreText(std::int32_t genre)
{
    const char* name = GenreName(genre);
    return std::string(name != nullptr ? name : "none") + " (" + std::to_string(genre) + ")";
}

// An enumeration as its number and the report's display name for it.
template <typename Enumeration>
Json NamedValue(Enumeration value)
{
    // The name is whatever the enumeration's stream operator writes, so the type passed in needs
    // one.
    std::ostringstream name;
    name << value;
    return Json{{"number", static_cast<std::int32_t>(value)}, {"name", name.str()}};
}

Json GenreValue(std::int32_t genre)
{
    const char* name = GenreName(genre);
    // Both arms are made Json so that a missing name becomes a JSON null: 200 gives index 200 and
    // name null. A null char pointer must not reach the Json constructor as a string.
    return Json{{"index", genre}, {"name", name != nullptr ? Json(name) : Json(nullptr)}};
}

std::string HexBytes(const std::string& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as 0xE9 could be negative and
        // index outside kHex. As unsigned it splits into 14 and 9 and gives "e9".
        const auto b = static_cast<unsigned char>(c);
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
    }
    return hex;
}

// A field as the text report shows it.
std::string FieldText(const TagValues& values, TagField field, codepage::Page page,
                      bool forTerminal)
{
    switch (LayoutOf(field).kind) {
    case FieldKind::Track:
        return std::to_string(values.track);
    case FieldKind::Genre:
        return GenreText(values.genre);
    case FieldKind::Text:
        break;
    }
    // Escaping comes after the conversion, so it works on the UTF-8 that is printed and not on
    // code page bytes.
    const std::string utf8 = codepage::ToUtf8(page, values.Text(field));
    return forTerminal ? EscapeForTerminal(utf8) : utf8;
}

}  // namespace

// Unlike FieldText this escapes nothing for a terminal; the JSON dump later escapes quotes and
// control characters below 0x20 itself.
Json FieldJson(const TagValues& values, TagField field, codepage::Page page)
{
    switch (LayoutOf(field).kind) {
    case FieldKind::Track:
        return values.track;
    case FieldKind::Genre:
        return GenreValue(values.genre);
    case FieldKind::Text:
        break;
    }
    return codepage::ToUtf8(page, values.Text(field));
}

namespace {

struct CauseWords {
    FileError cause;
    const char* words;
};
// A cause without a row makes CauseText return nullptr. RefusalOf appends the words for NotFound,
// NotRegular and SystemFile, and StandardOutputWritten assigns those for NoSpace, without a null
// test, so these four rows must stay.
constexpr CauseWords kCauseWords[] = {
    {FileError::NotFound, "no such file"},
    {FileError::NotRegular, "not a regular file"},
    {FileError::InUse, "in use by another program"},
    {FileError::PermissionDenied, "permission denied"},
    {FileError::NoSpace, "no space left"},
    {FileError::ReadOnly, "read-only file system"},
    {FileError::TooLarge, "file too large"},
    {FileError::NameTooLong, "name too long"},
    {FileError::Changed, "replaced by another file while it was opened"},
    {FileError::SystemFile, "a file the system makes up (as in /proc or /sys), not one stored"},
};

}  // namespace

const char* CauseText(FileError cause)
{
    for (const CauseWords& c : kCauseWords) {
        if (c.cause == cause)
            return c.words;
    }
    return nullptr;
}

bool StandardOutputWritten(std::string& cause)
{
    // A stream that already failed can fail here without a new system call, leaving errno as it
    // was. Clearing it first keeps an unrelated older error from being given as the cause.
    errno = 0;
    // The stream's error state persists, so this also catches a write that failed earlier in the
    // run.
    if (std::cout.flush())
        return true;
    // Saved at once, because the calls that build the message may change errno.
    const int error = errno;
    cause = error == ENOSPC ? CauseText(FileError::NoSpace)
        : error != 0        ? std::generic_category().message(error)
                            : std::string();
    // The cause follows a colon, so "Bad file descriptor" becomes "bad file descriptor". It is
    // empty when errno stayed 0, and then there is no first letter to change.
    if (!cause.empty())
        cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
    return false;
}

std::string WithPlatformLineEnds(const std::string& crlfText)
{
    std::string text;
    text.reserve(crlfText.size());
    for (std::size_t i = 0; i < crlfText.size(); ++i) {
        // Drops a CR only when an LF follows at once: "a\r\nb\rc" becomes "a\nb\rc". The length
        // test keeps a CR at the very end, which has no next character to look at.
        if (!(crlfText[i] == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n'))
            text += crlfText[i];
    }
    return text;
}

std::string TagSection(const CMpegAudioFile& record, codepage::Page page, bool forTerminal)
{
    if ((record.m_nValidity & VALID_TAG) == 0)
        return "No ID3v1 tag.\n";
    // The order of the dialog's fields, top to bottom.
    constexpr TagField kShownOrder[] = {TagField::Title,  TagField::Artist, TagField::Album,
                                        TagField::Track,  TagField::Year,   TagField::Genre,
                                        TagField::Comment};
    const TagValues values = record.GetTagValues();
    std::string section = "--- ID3v1 tag ---\n";
    for (const TagField field : kShownOrder) {
        // A copy is taken because the table's lower-case name also serves as option name and JSON
        // key.
        std::string label = LayoutOf(field).name;
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        section += label + ": " + FieldText(values, field, page, forTerminal) + "\n";
    }
    return section;
}

Json PathJson(const std::string& path)
{
    Json line{{"path", path}};
    // The dump replaces bad bytes in "path", which cannot be reversed. The hex keeps the real
    // name: the bytes 61 FF come out as "61ff".
    if (!IsValidUtf8(path))
        line["path_bytes"] = HexBytes(path);
    return line;
}

std::string JsonLine(const CMpegAudioFile& record, bool opened, const std::string& path,
                     codepage::Page page)
{
    Json line = PathJson(path);
    line["opened"] = opened;
    // A file that could not be opened gets only its path keys and "opened": false, so a reader
    // must test "opened" before using other keys.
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
        // The tag fields are written even when "valid_tag" is false, so that flag tells whether
        // they come from a tag.
        const TagValues values = record.GetTagValues();
        for (const TagFieldLayout& layout : kTagFields)
            line[layout.name] = FieldJson(values, layout.field, page);
        line["codepage"] = codepage::Number(page);
    }
    // A path need not be UTF-8 on Linux; bytes that are not become U+FFFD, never an error.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string GenreList()
{
    std::ostringstream list;
    // The width holds for one output only, so it is set again for each number; 7 and 17 then line
    // up on the right.
    for (std::int32_t i = 0; i < g_genreCount; ++i)
        list << std::setw(3) << i << "  " << g_genreNames[i] << '\n';
    return list.str();
}
