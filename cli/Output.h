#pragma once
// What the command prints: the report with this platform's line ends and the tag's
// fields as text, one JSON object per file, the genre list. Tag bytes are shown as
// UTF-8 through the Windows-1252 table; paths are printed as the bytes given.

#include <cstdint>
#include <string>

#include "MpegAudioFile.h"

// The report's CR LF line ends made LF.
std::string WithPlatformLineEnds(const std::string& crlfText);

// The labelled tag fields, or a line saying there is no tag.
std::string TagSection(const CMpegAudioFile& record);

// One line of JSON (no line end) for one analysis.
std::string JsonLine(const CMpegAudioFile& record, bool opened, const std::string& path);

// Every genre, one "index  name" line each.
std::string GenreList();
