// SPDX-License-Identifier: MIT
#pragma once
// Putting a file's end back as it was before a tag write, from what the write found and
// did (an undo log's record), but only where the file's end still holds exactly what that
// write left: a file another program changed since is not touched.

#include <string>

#include "FileAccess.h"
#include "Id3v1Tag.h"

// One tag write, as an undo log keeps it.
struct TagChange {
    std::string path;
    FileOffset sizeBefore = 0;  // the file's size before the write
    bool hadTag = false;
    TagBytes before{};     // the tag it had, when it had one
    bool removed = false;  // the write cut the tag off
    TagBytes written{};    // else the tag it wrote
};

enum class RestoreOutcome {
    Restored,         // the end is as it was before the write
    AlreadyAsBefore,  // nothing to do: it was so already
    Changed,          // left alone: its end is not what the write left (see `why`)
    Failed,           // it could not be opened, read or written (LastError of the files)
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Failed;
    std::string why;  // for Changed: what differs, in words
};

// Opens the file as a tag write does (existing only, exclusive), compares its end with
// what `change` left, and puts back what it replaced: the old tag over the one written,
// the file cut to its old size where a tag was appended, the removed tag appended again.
// What it writes is durable before it reports Restored.
RestoreResult RestoreTagEnd(AudioFileSystem& files, const TagChange& change);
