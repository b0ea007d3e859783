// SPDX-License-Identifier: MIT
#pragma once
// What the hostile-input tests share: a picture of every file under a directory (to
// prove that nothing changed), the record a save writes, the tag it must leave, and
// the report an analysis must give.

#include <cstdint>
#include <map>
#include <string>

#include "Fixtures.h"
#include "MpegAudioFile.h"

namespace hostile {

using fixtures::Bytes;

// Every entry under a directory, not following links: its kind, and for a regular file
// its bytes, for a link its target.
struct Entry {
    char kind;  // 'f' file, 'd' directory, 'l' link, 'p' FIFO, '?' other
    Bytes content;
    bool operator==(const Entry& other) const
    {
        return kind == other.kind && content == other.content;
    }
};
using Snapshot = std::map<std::string, Entry>;
Snapshot TakeSnapshot(const std::string& dir);

// The fields every save in these tests writes, and the 128 bytes they must become.
CMpegAudioFile RecordToSave();
Bytes SavedTag();

// A file's bytes after a successful save: its old tag, if any, replaced by SavedTag(),
// else SavedTag() appended.
Bytes AfterSave(const Bytes& before);

bool HasTag(const Bytes& bytes);

// The report for a file of `frames` default frames (MPEG 1 Layer III, 128 kbit/s,
// 44100 Hz, joint stereo, original) or of none, with or without a tag.
std::string ExpectedReport(const std::string& path, std::uint32_t frames, bool tag);
std::string ErrorReport(const std::string& path);

}  // namespace hostile
