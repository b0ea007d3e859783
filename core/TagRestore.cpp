// SPDX-License-Identifier: MIT
#include "TagRestore.h"

#include <memory>

namespace {

// The size of the file and the tag its end holds (None where it has none).
bool LookAtEnd(AudioFileHandle& file, FileOffset& size, EndTag& end, TagBytes& tag)
{
    if (!file.SeekFromEnd(0))
        return false;
    size = file.Position();
    end = ReadEndTag(file, tag);
    return end != EndTag::Unreadable;
}

// The file's end as the write left it, and as it was before.
struct EndState {
    FileOffset size = 0;
    bool hasTag = false;
    TagBytes tag{};

    bool Is(const EndState& other) const
    {
        return size == other.size && hasTag == other.hasTag && (!hasTag || tag == other.tag);
    }
};

EndState Before(const TagChange& change)
{
    return {change.sizeBefore, change.hadTag, change.before};
}

EndState After(const TagChange& change)
{
    const auto tagSize = static_cast<FileOffset>(kTagSize);
    if (change.removed)
        return {change.sizeBefore - tagSize, false, {}};
    return {change.hadTag ? change.sizeBefore : change.sizeBefore + tagSize, true, change.written};
}

std::string Describe(const EndState& state)
{
    return std::to_string(state.size) + " bytes, " + (state.hasTag ? "a tag" : "no tag");
}

bool WriteAt(AudioFileHandle& file, FileOffset at, const TagBytes& bytes)
{
    std::size_t written = 0;
    return file.SeekRelative(at - file.Position())
        && file.Write(bytes.data(), bytes.size(), written) && written == bytes.size();
}

bool CutAt(AudioFileHandle& file, FileOffset at)
{
    return file.SeekRelative(at - file.Position()) && file.SetEndOfFile();
}

}  // namespace

RestoreResult RestoreTagEnd(AudioFileSystem& files, const TagChange& change)
{
    RestoreResult result;
    const std::unique_ptr<AudioFileHandle> file = files.OpenExistingForTagWriting(change.path);
    if (!file)
        return result;
    EndState now;
    EndTag end = EndTag::None;
    if (!LookAtEnd(*file, now.size, end, now.tag))
        return result;
    now.hasTag = end == EndTag::Found;

    const EndState before = Before(change);
    const EndState after = After(change);
    if (now.Is(before)) {
        result.outcome = RestoreOutcome::AlreadyAsBefore;
        return file->Close() ? result : RestoreResult{};
    }
    if (!now.Is(after)) {
        result.outcome = RestoreOutcome::Changed;
        result.why = "changed since it was written (" + Describe(now) + " where it left "
            + Describe(after) + ")";
        static_cast<void>(file->Close());  // nothing was written to it
        return result;
    }

    const auto tagSize = static_cast<FileOffset>(kTagSize);
    // A removed tag is written back as a replaced one is: the file ends where it ended
    // before, with its old tag; a tag that was added is cut off.
    const bool put = change.removed || change.hadTag
        ? WriteAt(*file, change.sizeBefore - tagSize, change.before)
        : CutAt(*file, change.sizeBefore);
    if (!put || !file->Sync()) {
        static_cast<void>(file->Close());
        return result;
    }
    result.outcome = RestoreOutcome::Restored;
    return file->Close() ? result : RestoreResult{};
}
