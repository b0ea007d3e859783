// SPDX-License-Identifier: MIT
#pragma once
// What a dry run shows of one file: each field that the write would change, old and new,
// as a line of text or of JSON. Both come from the bytes the write would put there, as
// WriteFields works them out from the tag the check read.

#include <string>

#include "CodePage.h"
#include "Id3v1Tag.h"
#include "TagEdit.h"

struct PreviewOf {
    const std::string& path;
    const TagEdit& edit;
    codepage::Page page;  // of the tag's text
    bool hadTag;
    const TagBytes& before;  // an empty tag where the file has none
};

// "song.mp3: title "Old" → "New"; genre Rock → Pop", "song.mp3: the tag would be
// removed", "song.mp3: no change"; with the line end. For a terminal, with control
// characters escaped.
std::string PreviewText(const PreviewOf& preview, bool forTerminal);

// {"path":…,"dry_run":{"change":"write"|"add"|"remove"|"none","fields":{"title":{"old":…,
// "new":…},…}}}, with the line end.
std::string PreviewJson(const PreviewOf& preview, bool forTerminal);
