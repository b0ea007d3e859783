// SPDX-License-Identifier: MIT
// A tag write reports success only once what it wrote or cut is on the disk, and a sync
// that fails is a failed write that leaves the file as any failed write does. The fault
// is met through the recording file system, which fails the sync the way a disk reporting
// an I/O error at write-back does; and a file's end is put back from the record of a
// write only where it still holds what that write left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "MpegAudioFile.h"
#include "RecordingFileSystem.h"
#include "TagRestore.h"

using namespace fixtures;

namespace {

const std::string kPath = "song.mp3";

Bytes Tagged(const TagFields& tag)
{
    Bytes file = MakeFrames({}, 3);
    Append(file, MakeId3v1Tag(tag));
    return file;
}

CMpegAudioFile TitleOnly(const std::string& title)
{
    CMpegAudioFile record("");
    record.SetTitle(title);
    return record;
}

struct Change {
    const char* name;
    Bytes file;
    bool remove;
};

std::vector<Change> Changes()
{
    return {
        {"appending a tag", MakeFrames({}, 3), false},
        {"replacing a tag", Tagged({"Old", "", "", "", "", 0, 4}), false},
        {"removing a tag", Tagged({"Old", "", "", "", "", 0, 4}), true},
    };
}

TEST(DurableWrite, SuccessComesOnlyAfterASyncOfWhatWasWritten)
{
    for (const Change& c : Changes()) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem memory;
        memory.files[kPath] = c.file;
        RecordingFileSystem fs(memory);

        ASSERT_TRUE(TitleOnly("New").WriteTag(kPath, c.remove, fs));

        const FileCall changed = c.remove ? FileCall::SetEnd : FileCall::Write;
        EXPECT_EQ(fs.callOrder, (std::vector<FileCall>{changed, FileCall::Sync, FileCall::Close}));
    }
}

TEST(DurableWrite, AFailedSyncFailsTheWriteAndPutsTheFileBack)
{
    for (const Change& c : Changes()) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem memory;
        memory.files[kPath] = c.file;
        RecordingFileSystem fs(memory);
        fs.FailCall(FileCall::Sync, 1, FileError::Other);

        EXPECT_FALSE(TitleOnly("New").WriteTag(kPath, c.remove, fs));

        EXPECT_EQ(memory.files[kPath], c.file);
        EXPECT_EQ(fs.LastError(), FileError::Other);
        EXPECT_EQ(fs.calls.closes, fs.calls.opens);
        EXPECT_EQ(fs.callOrder.back(), FileCall::Close);
    }
}

TEST(DurableWrite, NothingIsWrittenWhenTheCallerStopsItBeforeTheFirstByte)
{
    for (const Change& c : Changes()) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem memory;
        memory.files[kPath] = c.file;
        RecordingFileSystem fs(memory);
        TagWriteOptions options;
        TagWriteReport seen;
        options.beforeWrite = [&](const TagWriteReport& about) {
            seen = about;
            return false;
        };

        EXPECT_FALSE(TitleOnly("New").WriteTag(kPath, c.remove, fs, options));

        EXPECT_EQ(memory.files[kPath], c.file);
        EXPECT_EQ(fs.calls.writes + fs.calls.truncations, 0);
        EXPECT_EQ(seen.sizeBefore, static_cast<FileOffset>(c.file.size()));
        EXPECT_EQ(seen.removing, c.remove);
        EXPECT_EQ(seen.hadTag, c.file.size() > MakeFrames({}, 3).size());
    }
}

// A write's record, as an undo log keeps it, puts the file's end back; a file changed
// since (another write, another size) is left alone.
TEST(TagRestore, PutsBackWhatTheWriteChangedAndOnlyThat)
{
    for (const Change& c : Changes()) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem fs;
        fs.files[kPath] = c.file;
        TagChange change;
        TagWriteOptions options;
        options.beforeWrite = [&](const TagWriteReport& about) {
            change = {kPath,        about.sizeBefore, about.hadTag,
                      about.before, about.removing,   about.written};
            return true;
        };
        ASSERT_TRUE(TitleOnly("New").WriteTag(kPath, c.remove, fs, options));
        const Bytes written = fs.files[kPath];

        // Changed since: another title, or the file grown at its end.
        Bytes other = written;
        other.push_back(0);
        for (const Bytes& changed : {other, Tagged({"Else", "", "", "", "", 0, 4})}) {
            fs.files[kPath] = changed;
            const RestoreResult left = RestoreTagEnd(fs, change);
            EXPECT_EQ(left.outcome, RestoreOutcome::Changed);
            EXPECT_FALSE(left.why.empty());
            EXPECT_EQ(fs.files[kPath], changed);
        }

        fs.files[kPath] = written;
        EXPECT_EQ(RestoreTagEnd(fs, change).outcome, RestoreOutcome::Restored);
        EXPECT_EQ(fs.files[kPath], c.file);
        EXPECT_EQ(RestoreTagEnd(fs, change).outcome, RestoreOutcome::AlreadyAsBefore);
        EXPECT_EQ(fs.files[kPath], c.file);
    }
}

TEST(TagRestore, AFailedSyncIsAFailedRestore)
{
    MemoryFileSystem memory;
    const Bytes before = MakeFrames({}, 3);
    Bytes after = before;
    Append(after, MakeId3v1Tag({"New", "", "", "", "", 0, 4}));
    memory.files[kPath] = after;
    TagChange change{kPath, static_cast<FileOffset>(before.size()), false, {}, false, {}};
    const Bytes tag = MakeId3v1Tag({"New", "", "", "", "", 0, 4});
    std::copy(tag.begin(), tag.end(), change.written.begin());
    RecordingFileSystem fs(memory);
    fs.FailCall(FileCall::Sync, 1);

    EXPECT_EQ(RestoreTagEnd(fs, change).outcome, RestoreOutcome::Failed);
    EXPECT_EQ(fs.calls.closes, fs.calls.opens);
}

}  // namespace
