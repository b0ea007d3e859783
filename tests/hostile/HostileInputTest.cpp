// SPDX-License-Identifier: MIT
// Paths and files a user may name that are not ordinary MP3 files. For each: what the
// analysis reports, what a save gives, and that no byte of any file changes unless the
// save succeeded (and then only the file saved to, which ends in the saved tag).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Fixtures.h"
#include "HostileSupport.h"
#include "InfoReport.h"
#include "MpegAudioFile.h"

namespace hostile {
namespace {

using fixtures::FrameFields;
using fixtures::TempDir;

constexpr int kFrames = 10;

Bytes Mp3WithTag()
{
    Bytes bytes = fixtures::MakeFrames(FrameFields{}, kFrames);
    fixtures::Append(bytes, fixtures::MakeId3v1Tag({"Old", "Old", "Old", "1990", "Old", 1, 2}));
    return bytes;
}

Bytes FirstBytes(const Bytes& bytes, std::size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

Bytes LastBytes(const Bytes& bytes, std::size_t n)
{
    return Bytes(bytes.end() - static_cast<std::ptrdiff_t>(n), bytes.end());
}

Bytes WithoutTag(const Bytes& bytes)
{
    return HasTag(bytes) ? FirstBytes(bytes, bytes.size() - 128) : bytes;
}

// How a row makes its path inside the test's directory. `savedTo` is the file a
// successful save writes (the path itself, or the target of a link).
struct Prepared {
    std::string path;
    std::string savedTo;
};

struct HostileCase {
    const char* name;
    std::function<Prepared(const TempDir&)> make;
    bool opens;
    std::uint32_t frames;
    bool tag;
    bool saves;
};

Prepared WriteFile(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    const std::string path = dir.Write(name, bytes);
    return {path, path};
}

Prepared MakeDirectory(const TempDir& dir)
{
    const std::string path = dir.File("dir.mp3");
    EXPECT_EQ(0, ::mkdir(path.c_str(), 0755));
    return {path, path};
}

Prepared MakeFifo(const TempDir& dir)
{
    const std::string path = dir.File("fifo.mp3");
    EXPECT_EQ(0, ::mkfifo(path.c_str(), 0644));
    return {path, path};
}

// A bound socket stays in the directory after its descriptor is closed.
Prepared MakeSocket(const TempDir& dir)
{
    const std::string path = dir.File("socket.mp3");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    ::close(fd);
    return {path, path};
}

// The save creates the missing target, as it creates any missing file.
Prepared MakeBrokenLink(const TempDir& dir)
{
    const std::string path = dir.File("link.mp3");
    EXPECT_EQ(0, ::symlink(dir.File("missing.mp3").c_str(), path.c_str()));
    return {path, dir.File("missing.mp3")};
}

Prepared MakeLinkLoop(const TempDir& dir)
{
    const std::string path = dir.File("loop.mp3");
    EXPECT_EQ(0, ::symlink(path.c_str(), path.c_str()));
    return {path, path};
}

// Control characters and bytes that are no UTF-8 are as good in a name as any other.
const std::string kOddName = "line\nbreak \xff\xfe\x80 end.mp3";

// A path used as it is; a successful save writes to it.
Prepared AsGiven(const std::string& path)
{
    return {path, path};
}

const HostileCase kCases[] = {
    {"a directory", MakeDirectory, false, 0, false, false},
    {"a FIFO with no writer", MakeFifo, false, 0, false, false},
    {"a socket", MakeSocket, false, 0, false, false},
    {"/dev/zero", [](const TempDir&) { return AsGiven("/dev/zero"); }, false, 0, false, false},
    {"/dev/urandom", [](const TempDir&) { return AsGiven("/dev/urandom"); }, false, 0, false,
     false},
    {"a broken symbolic link", MakeBrokenLink, false, 0, false, true},
    {"a symbolic link to itself", MakeLinkLoop, false, 0, false, false},
    {"an empty path", [](const TempDir&) { return AsGiven(""); }, false, 0, false, false},
    {"a path through a regular file",
     [](const TempDir& d) {
         return AsGiven(WriteFile(d, "plain.mp3", Mp3WithTag()).path + "/x.mp3");
     },
     false, 0, false, false},
    {"a name longer than the system allows",
     [](const TempDir& d) { return AsGiven(d.File(std::string(300, 'n') + ".mp3")); }, false, 0,
     false, false},
    {"a name with a line break and bytes that are no UTF-8",
     [](const TempDir& d) { return WriteFile(d, kOddName, Mp3WithTag()); }, true, kFrames, true,
     true},
    {"such a name that does not exist", [](const TempDir& d) { return AsGiven(d.File(kOddName)); },
     false, 0, false, true},
    {"0 bytes", [](const TempDir& d) { return WriteFile(d, "empty.mp3", {}); }, true, 0, false,
     true},
    {"a tag cut to 127 bytes",
     [](const TempDir& d) {
         return WriteFile(d, "t127.mp3", FirstBytes(LastBytes(Mp3WithTag(), 128), 127));
     },
     true, 0, false, true},
    {"a tag alone, 128 bytes",
     [](const TempDir& d) { return WriteFile(d, "t128.mp3", LastBytes(Mp3WithTag(), 128)); }, true,
     0, true, true},
    {"a tag and one byte before it, 129 bytes",
     [](const TempDir& d) { return WriteFile(d, "t129.mp3", LastBytes(Mp3WithTag(), 129)); }, true,
     0, true, true},
    {"an MP3 cut to 127 bytes",
     [](const TempDir& d) { return WriteFile(d, "m127.mp3", FirstBytes(Mp3WithTag(), 127)); }, true,
     1, false, true},
    {"an MP3 cut to 128 bytes",
     [](const TempDir& d) { return WriteFile(d, "m128.mp3", FirstBytes(Mp3WithTag(), 128)); }, true,
     1, false, true},
    {"an MP3 cut to 129 bytes",
     [](const TempDir& d) { return WriteFile(d, "m129.mp3", FirstBytes(Mp3WithTag(), 129)); }, true,
     1, false, true},
};

// The analysis changes nothing and reports the error line or the file as it is.
void CheckAnalysis(const Prepared& setup, const HostileCase& c, const Snapshot& before,
                   const std::string& dir)
{
    CMpegAudioFile file;
    const bool opened = file.Analyze(setup.path);
    EXPECT_EQ(c.opens, opened);
    const std::string report = BuildInfoReport(file, opened, setup.path);
    EXPECT_EQ(c.opens ? ExpectedReport(setup.path, c.frames, c.tag) : ErrorReport(setup.path),
              report);
    EXPECT_EQ(before, TakeSnapshot(dir)) << "the analysis changed a file";
}

// The save fails and changes nothing, or it leaves the saved tag in `savedTo` and
// changes nothing else; the removal after it then takes that tag off again.
void CheckSaveAndRemoval(const Prepared& setup, const HostileCase& c, const Snapshot& before,
                         const std::string& dir)
{
    // A file that is not there yet is saved to as if it were empty.
    const auto found = before.find(setup.savedTo);
    const Bytes old = found != before.end() ? found->second.content : Bytes{};
    CMpegAudioFile saving = RecordToSave();
    EXPECT_EQ(c.saves, saving.WriteTag(setup.path, false));

    Snapshot expected = before;
    if (c.saves)
        expected[setup.savedTo] = Entry{'f', AfterSave(old)};
    EXPECT_EQ(expected, TakeSnapshot(dir)) << "after the save";

    CMpegAudioFile removing;
    EXPECT_EQ(c.saves, removing.WriteTag(setup.path, true));
    if (c.saves)
        expected[setup.savedTo] = Entry{'f', WithoutTag(old)};
    EXPECT_EQ(expected, TakeSnapshot(dir)) << "after the removal";
}

TEST(HostileInput, AnalysisAndSaveOfEveryKindOfPath)
{
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const Prepared setup = c.make(dir);
        const Snapshot before = TakeSnapshot(dir.Path());
        CheckAnalysis(setup, c, before, dir.Path());
        CheckSaveAndRemoval(setup, c, before, dir.Path());
    }
}

}  // namespace
}  // namespace hostile
