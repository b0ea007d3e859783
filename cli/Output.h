// SPDX-License-Identifier: MIT
#pragma once
// What the command prints: the report with this platform's line ends and the tag's
// fields as text, one JSON object per file, the genre list. Tag bytes are shown as
// UTF-8 through the table of the code page in use; paths are printed as the bytes given.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "CodePage.h"
#include "FileAccess.h"
#include "MpegAudioFile.h"

// The report's CR LF line ends made LF.
std::string WithPlatformLineEnds(const std::string& crlfText);

// The labelled tag fields, their text read in `page`, or a line saying there is no tag;
// for a terminal, with the control characters of the fields escaped.
std::string TagSection(const CMpegAudioFile& record, codepage::Page page, bool forTerminal = false);

// The start of a file's JSON object: its "path", and "path_bytes" where the path is not
// valid UTF-8.
nlohmann::ordered_json PathJson(const std::string& path);

// One line of JSON (no line end) for one analysis. A path that is not valid UTF-8 shows
// U+FFFD for its bad bytes in "path" and comes whole, in hex, in "path_bytes".
// The tag's text is read in `page`, which "codepage" names.
std::string JsonLine(const CMpegAudioFile& record, bool opened, const std::string& path,
                     codepage::Page page);

// The words for why a file operation failed ("in use by another program"), or nullptr
// where the system said nothing more useful than that it failed.
const char* CauseText(FileError cause);

// Flushes standard output and tells whether everything printed reached it; false on a
// full disk, /dev/full, a closed descriptor. `cause` is then the system's reason.
bool StandardOutputWritten(std::string& cause);

// Every genre, one "index  name" line each.
std::string GenreList();

// The genre table's name, or null for 148-255, which name no genre.
const char* GenreName(std::int32_t genre);

// A field's value as the JSON of a file gives it: text, the track's number, or the genre
// as its index and name.
nlohmann::ordered_json FieldJson(const TagValues& values, TagField field, codepage::Page page);
