// SPDX-License-Identifier: MIT
// A path that names no regular file is refused by its name: nothing is opened. Some
// devices act on being opened (a watchdog starts counting, a tape rewinds), and the
// dialog analyses the typed path at every keystroke. An inotify watch on the node sees
// every open of it, by anybody; the test makes sure of that by opening it itself last.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "Fixtures.h"
#include "HostileSupport.h"
#include "MpegAudioFile.h"
#include "NativeFileSystem.h"
#include "Processes.h"

namespace hostile {
namespace {

using fixtures::TempDir;

struct NodeCase {
    const char* name;
    bool needsRoot;
    int (*make)(const std::string& path);
};

const NodeCase kNodes[] = {
    {"a FIFO", false, [](const std::string& path) { return ::mkfifo(path.c_str(), 0666); }},
    // The kernel's null device under a name of the test's own.
    {"a character device", true,
     [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)); }},
};

struct Operation {
    const char* name;
    std::function<bool(const std::string&)> run;
};

const Operation kOperations[] = {
    {"an analysis", [](const std::string& path) { return CMpegAudioFile().Analyze(path); }},
    {"a save", [](const std::string& path) { return RecordToSave().WriteTag(path, false); }},
    {"a removal", [](const std::string& path) { return CMpegAudioFile().WriteTag(path, true); }},
    {"an edit of an existing file",
     [](const std::string& path) {
         NativeFileSystem files;
         TagWriteOptions existingOnly;
         existingOnly.createMissing = false;
         const bool written = RecordToSave().WriteTag(path, false, files, existingOnly);
         return written || files.LastError() != FileError::NotRegular;
     }},
};

TEST(NothingOpened, ANodeThatIsNoRegularFileIsRefusedByItsName)
{
    for (const NodeCase& node : kNodes) {
        SCOPED_TRACE(node.name);
        if (node.needsRoot && ::geteuid() != 0) {
            std::printf("skipped: making %s needs root\n", node.name);
            continue;
        }
        const TempDir dir;
        const std::string path = dir.File("node.mp3");
        ASSERT_EQ(0, node.make(path));
        fixtures::PathWatch opens(path, IN_OPEN);
        ASSERT_TRUE(opens.IsWatching());

        for (const Operation& op : kOperations) {
            SCOPED_TRACE(op.name);
            EXPECT_FALSE(op.run(path));
            EXPECT_FALSE(opens.HasEvent()) << "the node was opened";
        }

        // The watch does see an open (a file system mounted nodev would refuse it).
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            std::printf("skipped: %s cannot be opened here at all\n", node.name);
            continue;
        }
        ::close(fd);
        EXPECT_TRUE(opens.WaitForEvent(5));
    }
}

}  // namespace
}  // namespace hostile
