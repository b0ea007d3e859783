// SPDX-License-Identifier: MIT
// Files whose state works against the save: no permission, replaced behind the
// analysis' back, or on a disk that fills up while the tag is appended.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "Fixtures.h"
#include "HostileSupport.h"
#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "Processes.h"

namespace hostile {
namespace {

using fixtures::FrameFields;
using fixtures::TempDir;

Bytes Mp3(int frames)
{
    return fixtures::MakeFrames(FrameFields{}, frames);
}

Bytes Mp3WithTag(int frames)
{
    Bytes bytes = Mp3(frames);
    fixtures::Append(bytes, fixtures::MakeId3v1Tag({"Old", "", "", "", "", 0, 5}));
    return bytes;
}

bool Save(const std::string& path)
{
    CMpegAudioFile file = RecordToSave();
    return file.WriteTag(path, false);
}

// ---- permissions --------------------------------------------------------------------

struct PermissionCase {
    const char* name;
    mode_t fileMode;  // 0 for no file at all
    mode_t dirMode;
    bool opens;
};

const PermissionCase kPermissionCases[] = {
    {"a file without read permission", 0200, 0700, false},
    {"a file without write permission", 0444, 0700, true},
    {"a missing file in a directory without write permission", 0, 0500, false},
};

// Root may read and write every file whatever its mode, so these rows mean something
// only for another user; as root they are skipped.
TEST(Permission, RefusedSaveChangesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads and writes every file: run as a non-root user";
    for (const PermissionCase& c : kPermissionCases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path = dir.File("file.mp3");
        if (c.fileMode != 0) {
            dir.Write("file.mp3", Mp3WithTag(10));
            ASSERT_EQ(0, ::chmod(path.c_str(), c.fileMode));
        }
        ASSERT_EQ(0, ::chmod(dir.Path().c_str(), c.dirMode));

        CMpegAudioFile file;
        const bool opened = file.Analyze(path);
        EXPECT_EQ(c.opens, opened);
        EXPECT_EQ(c.opens ? ExpectedReport(path, 10, true) : ErrorReport(path),
                  BuildInfoReport(file, opened, path));
        EXPECT_FALSE(Save(path));
        CMpegAudioFile removing;
        EXPECT_FALSE(removing.WriteTag(path, true));

        // Readable again, the file must hold what it held.
        ASSERT_EQ(0, ::chmod(dir.Path().c_str(), 0700));
        if (c.fileMode == 0) {
            EXPECT_FALSE(fixtures::FileExists(path));
        } else {
            ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
            EXPECT_EQ(Mp3WithTag(10), fixtures::ReadFile(path));
        }
    }
}

// ---- replaced between the analysis and the save -------------------------------------

struct ReplacedCase {
    const char* name;
    void (*replace)(const TempDir& dir, const std::string& path);
    bool saves;
};

void RenameOver(const TempDir& dir, const std::string& path, const Bytes& bytes)
{
    const std::string fresh = dir.Write("fresh.mp3", bytes);
    ASSERT_EQ(0, std::rename(fresh.c_str(), path.c_str()));
}

void MoveAway(const std::string& path)
{
    ASSERT_EQ(0, std::rename(path.c_str(), (path + ".moved").c_str()));
}

void ReplaceByFileWithoutTag(const TempDir& dir, const std::string& path)
{
    RenameOver(dir, path, Mp3(3));
}

void ReplaceByShorterFileWithTag(const TempDir& dir, const std::string& path)
{
    RenameOver(dir, path, Mp3WithTag(2));
}

void ReplaceByDirectory(const TempDir&, const std::string& path)
{
    MoveAway(path);
    EXPECT_EQ(0, ::mkdir(path.c_str(), 0755));
}

void ReplaceByFifo(const TempDir&, const std::string& path)
{
    MoveAway(path);
    EXPECT_EQ(0, ::mkfifo(path.c_str(), 0644));
}

// The save goes to the file the path names now, at that file's own end.
const ReplacedCase kReplacedCases[] = {
    {"by a file without a tag", ReplaceByFileWithoutTag, true},
    {"by a shorter file with a tag", ReplaceByShorterFileWithTag, true},
    {"by a directory", ReplaceByDirectory, false},
    {"by a FIFO", ReplaceByFifo, false},
};

TEST(ReplacedFile, SaveGoesToWhatThePathNamesNow)
{
    for (const ReplacedCase& c : kReplacedCases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path = dir.Write("song.mp3", Mp3WithTag(10));
        // A second name keeps the analysed file reachable after it is replaced.
        ASSERT_EQ(0, ::link(path.c_str(), dir.File("analysed.mp3").c_str()));

        CMpegAudioFile analysed;
        ASSERT_TRUE(analysed.Analyze(path));
        c.replace(dir, path);
        const Snapshot before = TakeSnapshot(dir.Path());

        EXPECT_EQ(c.saves, Save(path));
        Snapshot expected = before;
        if (c.saves)
            expected[path] = Entry{'f', AfterSave(before.at(path).content)};
        EXPECT_EQ(expected, TakeSnapshot(dir.Path()));
        EXPECT_EQ(Mp3WithTag(10), fixtures::ReadFile(dir.File("analysed.mp3")));
    }
}

// ---- a disk that fills during the append --------------------------------------------

// Holds the file-size limit for as long as it lives. The process ignores SIGXFSZ, as
// both programs do from their start (the same call), so a write beyond the limit fails
// with EFBIG; that the programs really do so is checked on the programs themselves
// (tests/cli, and ProgramSignalTest here).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        IgnoreFileSizeLimitSignal();
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    bool IsSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

struct FullDiskCase {
    const char* name;
    Bytes bytes;
    bool saves;
};

// The limit leaves 50 bytes beyond the file: room for part of an appended tag, and
// more than a tag that is replaced in place needs.
const FullDiskCase kFullDiskCases[] = {
    {"appending a tag", Mp3(10), false},
    {"replacing a tag", Mp3WithTag(10), true},
};

TEST(FullDisk, FileSizeLimitReachedDuringTheAppend)
{
    for (const FullDiskCase& c : kFullDiskCases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path = dir.Write("song.mp3", c.bytes);
        bool saved = false;
        {
            const FileSizeLimit limit(c.bytes.size() + 50);
            ASSERT_TRUE(limit.IsSet());
            saved = Save(path);
        }
        EXPECT_EQ(c.saves, saved);
        EXPECT_EQ(c.saves ? AfterSave(c.bytes) : c.bytes, fixtures::ReadFile(path));
    }
}

TEST(FullDisk, SmallFileSystemFillsDuringTheAppend)
{
    const TempDir dir;
    const fixtures::SmallFileSystem disk(dir.File("disk"), 64);
    if (!disk.IsMounted())
        GTEST_SKIP()
            << "cannot mount a tmpfs here (needs root); the file-size limit test stands in";

    for (const FullDiskCase& c : kFullDiskCases) {
        SCOPED_TRACE(c.name);
        // 50 bytes short of a whole page: the append fits 50 bytes, then the disk is full.
        Bytes bytes = c.bytes;
        bytes.insert(bytes.begin(), 3 * 4096 - 50 - Mp3(10).size(), 0);
        const std::string path = dir.Write("disk/song.mp3", bytes);
        ASSERT_TRUE(fixtures::FillUp(dir.File("disk/filler")));

        EXPECT_EQ(c.saves, Save(path));
        EXPECT_EQ(c.saves ? AfterSave(bytes) : bytes, fixtures::ReadFile(path));
        std::remove(dir.File("disk/filler").c_str());
        std::remove(path.c_str());
    }
}

// Even root cannot write to a file system mounted read-only: the permission row that
// root skips, in a form root meets.
TEST(ReadOnlyFileSystem, AnalysisReportsSaveIsRefused)
{
    const TempDir dir;
    fixtures::SmallFileSystem disk(dir.File("disk"), 64);
    if (!disk.IsMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root); the permission rows stand in";
    const std::string path = dir.Write("disk/song.mp3", Mp3WithTag(10));
    ASSERT_TRUE(disk.MakeReadOnly());

    CMpegAudioFile file;
    ASSERT_TRUE(file.Analyze(path));
    EXPECT_EQ(ExpectedReport(path, 10, true), BuildInfoReport(file, true, path));
    EXPECT_FALSE(Save(path));
    CMpegAudioFile removing;
    EXPECT_FALSE(removing.WriteTag(path, true));
    EXPECT_FALSE(Save(dir.File("disk/missing.mp3")));
    EXPECT_EQ(Mp3WithTag(10), fixtures::ReadFile(path));
    EXPECT_FALSE(fixtures::FileExists(dir.File("disk/missing.mp3")));
}

}  // namespace
}  // namespace hostile
