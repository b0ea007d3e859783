// SPDX-License-Identifier: MIT
// quorvane-cli's writes where the folder works against them, met the way it happens: links
// that lead out of their folder or into files the system makes up, covers and cue sheets
// beside the music, a file another process holds or the system will not let change, one
// file under several names, folders nested past PATH_MAX and into themselves, a reader that
// closes standard error early, and the closing summary on a real terminal. The built
// program runs on folders made here; files are compared by their bytes and their
// modification times.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "Fixtures.h"
#include "Processes.h"
#include "Programs.h"

namespace {

using fixtures::Bytes;
using fixtures::FrameFields;
using fixtures::TagFields;
using fixtures::Version;

using RunResult = fixtures::ProgramResult;

std::string Line(const std::string& message)
{
    return "quorvane-cli: " + message + "\n";
}

std::string About(const std::string& path, const std::string& what)
{
    return Line("'" + path + "': " + what);
}

const std::string kNothingWritten = Line("nothing was written");
const std::string kOutOfFolder = "skipped: a link to a file outside the folder it is in";
const std::string kNoAudio = "skipped: holds no MPEG audio";

std::string SameFileAs(const std::string& first)
{
    return "skipped: the same file as '" + first + "'";
}

Bytes Frames(int count, const FrameFields& fields = {})
{
    return fixtures::MakeFrames(fields, count);
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        fixtures::Append(all, part);
    return all;
}

Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Tag(const std::string& title)
{
    TagFields fields;
    fields.title = title;
    return fixtures::MakeId3v1Tag(fields);
}

// A file as --title gives it: its ID3v1 tag's title replaced, or a tag with only the
// title appended.
Bytes Titled(Bytes file, const std::string& title)
{
    const bool tagged = file.size() >= 128 && file[file.size() - 128] == 'T'
        && file[file.size() - 127] == 'A' && file[file.size() - 126] == 'G';
    if (!tagged) {
        fixtures::Append(file, Tag(title));
        return file;
    }
    unsigned char* place = file.data() + file.size() - 128 + 3;
    std::fill_n(place, 30, 0);
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 30), place);
    return file;
}

// Bytes that look like data and hold no sync: a fixed sequence, any FF followed by 00 as
// a JPEG's entropy-coded data stuffs it.
Bytes ScanData(std::size_t size)
{
    Bytes data;
    std::uint32_t state = 12345;
    while (data.size() < size) {
        state = state * 1103515245u + 12345u;
        const auto byte = static_cast<unsigned char>(state >> 24);
        data.push_back(byte);
        if (byte == 0xFF)
            data.push_back(0x00);
    }
    return data;
}

// A JPEG as cameras write it: SOI; the JFIF segment, whose FF E0 passes the frame walk's
// sync test; an Exif segment (FF E1); two APP2 segments (an ICC profile and a
// multi-picture index), whose FF E2 and length bytes read as the headers of a free-format
// MPEG 2.5 Layer III stream; the tables and frame and scan headers; the picture's data;
// EOI.
Bytes JpegPicture(std::size_t dataSize)
{
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                  0x00, 0x01, 0x01, 0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00};
    const auto segment = [&jpeg](unsigned char marker, std::size_t length, const std::string& id) {
        jpeg.insert(jpeg.end(),
                    {0xFF, marker, static_cast<unsigned char>(length >> 8),
                     static_cast<unsigned char>(length & 0xFF)});
        Bytes body = ScanData(length - 2);
        body.resize(length - 2);
        std::copy(id.begin(), id.end(), body.begin());
        fixtures::Append(jpeg, body);
    };
    segment(0xE1, 0x40, std::string("Exif\0\0MM\0*", 10));
    segment(0xE2, 0x230, std::string("ICC_PROFILE\0", 12));
    segment(0xE2, 0x58, std::string("MPF\0", 4));
    segment(0xDB, 0x43, std::string("\0", 1));
    jpeg.insert(jpeg.end(),
                {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x00, 0x01, 0x00, 0x03, 0x01, 0x22, 0x00, 0x02,
                 0x11, 0x01, 0x03, 0x11, 0x01});
    segment(0xC4, 0x1F, std::string("\0", 1));
    jpeg.insert(
        jpeg.end(),
        {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00});
    fixtures::Append(jpeg, ScanData(dataSize));
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// An ID3v2.3 frame: its identifier, its size (not synch-safe in 2.3), no flags, the body.
Bytes Id3v2Frame(const std::string& id, const Bytes& body)
{
    const auto size = static_cast<std::uint32_t>(body.size());
    Bytes frame(id.begin(), id.end());
    frame.insert(frame.end(),
                 {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                  static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size), 0, 0});
    fixtures::Append(frame, body);
    return frame;
}

// A text frame in UTF-16 with its byte-order mark FF FE, as most taggers write them.
Bytes Utf16TextFrame(const std::string& id, const std::string& ascii)
{
    Bytes body = {0x01, 0xFF, 0xFE};
    for (const char c : ascii)
        body.insert(body.end(), {static_cast<unsigned char>(c), 0});
    body.insert(body.end(), {0, 0});
    return Id3v2Frame(id, body);
}

Bytes PictureFrame(std::size_t pictureSize)
{
    Bytes body = TextBytes(std::string("\0image/jpeg\0\x03\0", 14));
    fixtures::Append(body, JpegPicture(pictureSize));
    return Id3v2Frame("APIC", body);
}

// Free-format frames: the bitrate index 0, every frame as long as the distance to the next.
Bytes FreeFormatFrames(int count, std::size_t length)
{
    FrameFields fields;
    fields.bitrateIndex = 0;
    Bytes frame = fixtures::MakeFrameHeader(fields);
    frame.resize(length, 0);
    Bytes all;
    for (int i = 0; i < count; ++i)
        fixtures::Append(all, frame);
    return all;
}

FrameFields Stream(Version version, int layer, int bitrateIndex, int sampleRateIndex)
{
    FrameFields fields;
    fields.version = version;
    fields.layer = layer;
    fields.bitrateIndex = bitrateIndex;
    fields.sampleRateIndex = sampleRateIndex;
    return fields;
}

// ---- what a file is, and whether it changed -------------------------------------------

struct FileState {
    Bytes bytes;
    std::int64_t seconds = -1;  // the modification time
    long nanoseconds = -1;

    friend bool operator==(const FileState& a, const FileState& b)
    {
        return a.bytes == b.bytes && a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
    }
};

FileState StateOf(const std::string& path)
{
    FileState state;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        state.seconds = st.st_mtim.tv_sec;
        state.nanoseconds = st.st_mtim.tv_nsec;
    }
    state.bytes = fixtures::ReadFile(path);
    return state;
}

// Dates the file back to 2001, so that any write, however soon, shows in its time.
void MakeOld(const std::string& path)
{
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), old, 0)) << path;
}

class WriteSafety : public ::testing::Test {
protected:
    fixtures::TempDir m_dir;
};

// ---- links out of their folder, and files the system makes up --------------------------

// A second process surely running a program of its own: cat, which has echoed the line
// the test sent it. /proc names it "cat"; it ends when its input is closed.
class OtherProcess {
public:
    OtherProcess()
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        fixtures::ChildSetup setup;
        setup.argv = {"/bin/cat"};
        setup.in = in[0];
        setup.out = out[1];
        m_pid = fixtures::StartChild(setup);
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
        const std::string hello = "ready\n";
        std::string echoed(hello.size(), '\0');
        m_running = m_pid > 0 && ::write(m_input, hello.data(), hello.size()) == 6
            && ::read(m_output, echoed.data(), echoed.size()) == 6 && echoed == hello;
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    ~OtherProcess()
    {
        if (m_input >= 0)
            ::close(m_input);
        if (m_output >= 0)
            fixtures::ReadToEnd(m_output);
        if (m_pid > 0)
            fixtures::WaitForChild(m_pid);
    }

    bool IsRunning() const { return m_running; }
    std::string Comm() const { return "/proc/" + std::to_string(m_pid) + "/comm"; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    bool m_running = false;
};

// Whoever made the folder (an unpacked download, a shared folder) chose where its links
// lead: a write follows only those that stay in the folder they are in. Showing, which
// changes nothing, follows them all.
TEST_F(WriteSafety, AFolderWriteSkipsLinksLeadingOutOfTheirFolderAndFollowsTheOthers)
{
    const OtherProcess other;
    ASSERT_TRUE(other.IsRunning());
    const std::string lib = m_dir.MakeFolder("lib");
    const Bytes audio = Frames(20);
    const std::string tone = m_dir.Write("lib/tone.mp3", audio);
    const std::string deep = m_dir.Write("lib/sub/deep.mp3", Frames(21));
    const std::string passwd = m_dir.Write("victim/passwd", TextBytes("config\n"));
    const std::string song = m_dir.Write("victim/song.mp3", Frames(22));
    const std::vector<std::string> outside = {
        m_dir.Link("hop.lnk", "lib/chain.mp3"),  // through a link in the folder that leads out
        m_dir.Link(other.Comm(), "lib/comm.mp3"),
        m_dir.Link("../victim/passwd", "lib/cover.mp3"),
        m_dir.Link(song, "lib/elsewhere.mp3"),
        m_dir.Link("../tone.mp3", "lib/sub/up.mp3"),  // out of lib/sub, though into lib
    };
    m_dir.Link("../victim/song.mp3", "lib/hop.lnk");
    const std::string below = m_dir.Link("sub/deep.mp3", "lib/below.mp3");
    const std::string same = m_dir.Link("tone.mp3", "lib/same.mp3");
    for (const std::string& victim : {passwd, song})
        MakeOld(victim);
    const FileState passwdBefore = StateOf(passwd);
    const FileState songBefore = StateOf(song);

    const RunResult shown = RunCli({"--json", lib});
    const RunResult written = RunCli({"--title", "Hello", lib});

    EXPECT_EQ(JsonPaths(shown.out),
              (std::vector<std::string>{below, outside[0], outside[1], outside[2], outside[3], same,
                                        deep, outside[4], tone}));
    EXPECT_EQ(shown.err, "Error reading MP3 information from file '" + outside[1] + "'.\n")
        << "the file the system makes up was read";
    EXPECT_EQ(shown.status, 1);

    std::string skipped;
    for (const std::string& link : outside)
        skipped += About(link, kOutOfFolder);
    EXPECT_EQ(written.err,
              skipped + About(deep, SameFileAs(below)) + About(tone, SameFileAs(same)));
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(fixtures::ReadFile(tone), Titled(audio, "Hello"));
    EXPECT_EQ(fixtures::ReadFile(deep), Titled(Frames(21), "Hello"));
    EXPECT_TRUE(StateOf(passwd) == passwdBefore);
    EXPECT_TRUE(StateOf(song) == songBefore);
    EXPECT_EQ(fixtures::ReadFile(other.Comm()), TextBytes("cat\n"));
}

// Named on the command line, a file of /proc or /sys is refused by the write and by the
// analysis alike: read, some never end or block; written, they change the running system.
TEST_F(WriteSafety, AFileTheSystemMakesUpIsNeitherWrittenNorRead)
{
    const OtherProcess other;
    ASSERT_TRUE(other.IsRunning());
    const std::string comm = other.Comm();
    const auto refusal = [](const std::string& path) {
        return About(path, "a file the system makes up (as in /proc or /sys), not one stored")
            + kNothingWritten;
    };
    const auto unread = [](const std::string& path) {
        return "Error reading MP3 information from file '" + path + "'.\n";
    };
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases = {
        {"a field", {"--title", "X", comm}, refusal(comm)},
        {"a field, audio or not", {"--title", "X", "--allow-non-audio", comm}, refusal(comm)},
        // Another process's name refuses the write anyway; its own name it would take.
        {"the program's own name",
         {"--title", "X", "--allow-non-audio", "/proc/self/comm"},
         refusal("/proc/self/comm")},
        {"a removal", {"--remove", "--allow-non-audio", comm}, refusal(comm)},
        {"an analysis", {comm}, unread(comm)},
    };
    const std::string sysfs = "/sys/kernel/uevent_seqnum";
    if (fixtures::FileExists(sysfs))
        cases.push_back({"an analysis in /sys", {sysfs}, unread(sysfs)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunCli(c.args);

        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(fixtures::ReadFile(comm), TextBytes("cat\n"));
    }
}

// ---- files without MPEG audio ---------------------------------------------------------

// A cover, a cue sheet or a playlist beside the music was never meant by an edit of the
// folder; every sound stream is, however unusual. One run over a folder that holds them
// all.
TEST_F(WriteSafety, AFolderWriteSkipsFilesWithoutAudioAndWritesEverySoundStream)
{
    Bytes loneHeader = TextBytes("notes ");
    fixtures::Append(loneHeader, fixtures::MakeFrameHeader({}));
    fixtures::Append(loneHeader, TextBytes(std::string(600, 'n')));
    const Bytes tagged = Joined(
        {Frames(30), fixtures::MakeId3v1Tag({"Old", "Artist", "Album", "1999", "Comment", 4, 17})});
    FrameFields crc;
    crc.crc = true;
    const struct {
        const char* name;
        Bytes bytes;
        bool audio;
    } cases[] = {
        {"album.cue",
         TextBytes("PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"01.mp3\" MP3\n  TRACK 01 AUDIO\n"
                   "    INDEX 01 00:00:00\n"),
         false},
        {"cover.jpg", JpegPicture(30000), false},
        {"empty.mp3", {}, false},
        {"notes.txt", loneHeader, false},  // a header and no frame behind it
        {"tags-only.mp3", fixtures::MakeId3v2Tag(Utf16TextFrame("TIT2", "Nothing")), false},
        {"mpeg1-layer3.mp3", Frames(30), true},
        {"mpeg2-layer3.mp3", Frames(30, Stream(Version::Mpeg2, 3, 8, 0)), true},
        {"mpeg25-layer3.mp3", Frames(30, Stream(Version::Mpeg25, 3, 1, 2)), true},
        {"layer1.mp1", Frames(30, Stream(Version::Mpeg1, 1, 12, 0)), true},
        {"layer2.mp2", Frames(30, Stream(Version::Mpeg1, 2, 12, 1)), true},
        {"mpeg2-layer2.mp2", Frames(30, Stream(Version::Mpeg2, 2, 8, 1)), true},
        {"crc.mp3", Frames(30, crc), true},
        {"free-format.mp3", FreeFormatFrames(30, 700), true},
        {"large-id3v2.mp3",
         Joined({fixtures::MakeId3v2Tag(
                     Joined({Utf16TextFrame("TIT2", "Cover"), PictureFrame(200 * 1024)})),
                 Frames(30)}),
         true},
        {"stacked-id3v2.mp3",
         Joined({fixtures::MakeId3v2Tag(Utf16TextFrame("TIT2", "Newer")),
                 fixtures::MakeId3v2Tag(
                     Joined({Utf16TextFrame("TIT2", "Older"), Utf16TextFrame("TPE1", "Band")})),
                 Frames(30)}),
         true},
        {"id3v2-footer.mp3",
         Joined({fixtures::MakeId3v2Tag(Utf16TextFrame("TIT2", "Foot"), true), Frames(30)}), true},
        {"junk-first.mp3", Joined({TextBytes(std::string(5000, 'j')), Frames(30)}), true},
        {"one-frame.mp3", Frames(1), true},
        {"one-frame-tagged.mp3", Joined({Frames(1), Tag("Old")}), true},
        {"tagged.mp3", tagged, true},
    };
    std::vector<std::string> withoutAudio;  // in the walk's order, the bytes of the names
    std::vector<FileState> before;
    for (const auto& c : cases) {
        const std::string path = m_dir.Write(std::string("album/") + c.name, c.bytes);
        MakeOld(path);
        before.push_back(StateOf(path));
        if (!c.audio)
            withoutAudio.push_back(path);
    }
    std::sort(withoutAudio.begin(), withoutAudio.end());
    std::string skipped;
    for (const std::string& path : withoutAudio)
        skipped += About(path, kNoAudio);

    const RunResult run = RunCli({"--all-files", "--title", "X", m_dir.File("album")});

    EXPECT_EQ(run.err, skipped);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string path = m_dir.File(std::string("album/") + cases[i].name);
        if (cases[i].audio)
            EXPECT_EQ(fixtures::ReadFile(path), Titled(cases[i].bytes, "X"));
        else
            EXPECT_TRUE(StateOf(path) == before[i]) << "a file without audio was written";
    }
}

// Named on the command line, a file without audio may be what the user meant: it is
// refused, and written when the user says so.
TEST_F(WriteSafety, ANamedFileWithoutAudioIsRefusedUnlessAllowed)
{
    const Bytes jpeg = JpegPicture(30000);
    const Bytes audio = Frames(30);
    const std::string refused = "holds no MPEG audio (--allow-non-audio writes to it all the same)";
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool written;
    } cases[] = {
        {"refused", {"--title", "X"}, false},
        {"allowed", {"--title", "X", "--allow-non-audio"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cover = m_dir.Write("cover.jpg", jpeg);
        const std::string song = m_dir.Write("song.mp3", audio);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {song, cover});

        const RunResult run = RunCli(args);

        EXPECT_EQ(run.err, c.written ? "" : About(cover, refused) + kNothingWritten);
        EXPECT_EQ(run.status, c.written ? 0 : 1);
        EXPECT_EQ(fixtures::ReadFile(cover), c.written ? Titled(jpeg, "X") : jpeg);
        EXPECT_EQ(fixtures::ReadFile(song), c.written ? Titled(audio, "X") : audio);
    }
}

// Real encoders' output, tags and pictures included, is audio to the check.
TEST_F(WriteSafety, EncoderOutputIsWrittenNotSkipped)
{
    for (const char* tool : {"ffmpeg", "lame", "twolame"}) {
        if (!fixtures::HasTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    const std::string enc = m_dir.MakeFolder("enc");
    const std::string tone = m_dir.File("tone.wav");
    const std::string cover = m_dir.File("cover.png");
    const std::string quiet = " >/dev/null 2>&1";
    ASSERT_EQ(0,
              std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=2:"
                           "sample_rate=44100 -ac 2 '"
                           + tone + "'" + quiet)
                              .c_str()));
    // Noise does not compress: a picture of about 200 KiB, so the audio starts far behind.
    ASSERT_EQ(0,
              std::system(("ffmpeg -v error -y -f lavfi -i 'color=c=gray:s=256x256,"
                           "noise=alls=100:allf=u' -frames:v 1 '"
                           + cover + "'" + quiet)
                              .c_str()));
    const struct {
        const char* name;
        std::string command;  // {in} and {out}
    } cases[] = {
        {"lame-cbr.mp3", "lame --quiet -b 128 {in} {out}"},
        {"lame-vbr.mp3", "lame --quiet -V 2 {in} {out}"},
        {"lame-mpeg25.mp3", "lame --quiet --resample 8 -b 16 -m m {in} {out}"},
        {"lame-free-format.mp3", "lame --quiet --freeformat -b 200 {in} {out}"},
        {"lame-id3v2.mp3", "lame --quiet -b 128 --add-id3v2 --tt Tone --ta Band {in} {out}"},
        {"twolame.mp2", "twolame --quiet -b 192 {in} {out}"},
        {"ffmpeg-mpeg2-layer2.mp2", "ffmpeg -v error -y -i {in} -ar 22050 -c:a mp2 {out}"},
        {"ffmpeg-cover.mp3",
         "ffmpeg -v error -y -i {in} -i '" + cover
             + "' -map 0:a -map 1:v -c:a libmp3lame -c:v copy "
               "-id3v2_version 3 -metadata title=Tone {out}"},
    };
    std::vector<Bytes> before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = c.command;
        command.replace(command.find("{in}"), 4, "'" + tone + "'");
        const std::string out = enc + "/" + c.name;
        command.replace(command.find("{out}"), 5, "'" + out + "'");
        ASSERT_EQ(0, std::system((command + quiet).c_str())) << command;
        before.push_back(fixtures::ReadFile(out));
    }
    ASSERT_GT(before.back().size(), 64u * 1024 + 50000) << "the picture came out small";

    const RunResult run = RunCli({"--title", "X", enc});

    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(fixtures::ReadFile(enc + "/" + cases[i].name), Titled(before[i], "X"));
    }
}

// ---- a batch in which one file cannot be written --------------------------------------

enum class Obstacle { ReadOnlyFile, Locked, ReadOnlyMount, Immutable };

struct ObstacleCase {
    Obstacle obstacle;
    const char* name;
    const char* cause;
};

// gtest names the case by this in its messages, not by the bytes of the struct.
void PrintTo(const ObstacleCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr ObstacleCase kObstacles[] = {
    {Obstacle::ReadOnlyFile, "ReadOnlyFile", "permission denied"},
    {Obstacle::Locked, "LockedByAnotherProcess", "in use by another program"},
    {Obstacle::ReadOnlyMount, "OnAReadOnlyMount", "read-only file system"},
    {Obstacle::Immutable, "Immutable", "permission denied"},
};

// Several files in a folder, the one that cannot be written sorting last: the check finds
// it before anything is written, and then no file changes, not even its time.
class OneFileCannotBeWritten : public ::testing::TestWithParam<ObstacleCase> {
protected:
    ~OneFileCannotBeWritten() override
    {
        if (m_lock >= 0)
            ::close(m_lock);
        std::string ignored;
        if (!m_immutable.empty())
            fixtures::SetImmutable(m_immutable, false, ignored);  // so that it can be removed
    }

    // Makes the obstacle; "" or why it cannot be made here.
    std::string Place(Obstacle obstacle)
    {
        switch (obstacle) {
        case Obstacle::ReadOnlyFile: {
            for (const std::string& path : {m_first, m_second})
                ::chmod(path.c_str(), 0666);
            ::chmod(m_bad.c_str(), 0444);
            std::string why;
            RunUnprivileged(m_dir.Path(), m_run, why);
            return why.empty() ? "" : "cannot run the program as an unprivileged user: " + why;
        }
        case Obstacle::Locked:
            // A reader's shared lock: an analysis could go on beside it, a write cannot.
            m_lock = ::open(m_bad.c_str(), O_RDONLY | O_CLOEXEC);
            return m_lock >= 0 && ::flock(m_lock, LOCK_SH | LOCK_NB) == 0 ? "" : "cannot lock";
        case Obstacle::ReadOnlyMount:
            return m_disk->MakeReadOnly() ? "" : "cannot make the tmpfs read-only";
        case Obstacle::Immutable: {
            if (!IsRoot())
                return "making a file immutable needs root";
            std::string why;
            if (!fixtures::SetImmutable(m_bad, true, why))
                return why;
            m_immutable = m_bad;
            return "";
        }
        }
        return "unknown obstacle";
    }

    fixtures::TempDir m_dir;
    std::unique_ptr<fixtures::SmallFileSystem> m_disk;
    fixtures::ProgramRun m_run;
    std::string m_first, m_second, m_bad;
    int m_lock = -1;
    std::string m_immutable;
};

TEST_P(OneFileCannotBeWritten, AndNoFileOfTheBatchIsWritten)
{
    const ObstacleCase& c = GetParam();
    const std::string lib = m_dir.File("lib");
    std::filesystem::create_directories(lib);
    m_first = m_dir.Write("lib/a.mp3", Frames(20));
    m_second = m_dir.Write("lib/b.mp3", Joined({Frames(21), Tag("Kept")}));
    if (c.obstacle == Obstacle::ReadOnlyMount) {
        m_disk = std::make_unique<fixtures::SmallFileSystem>(lib + "/zz", 256);
        if (!m_disk->IsMounted())
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        m_bad = m_dir.Write("lib/zz/song.mp3", Frames(22));
    } else {
        m_bad = m_dir.Write("lib/z.mp3", Frames(22));
    }
    for (const std::string& path : {m_first, m_second, m_bad})
        MakeOld(path);
    const std::string skip = Place(c.obstacle);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    std::vector<FileState> before;
    for (const std::string& path : {m_first, m_second, m_bad})
        before.push_back(StateOf(path));

    const RunResult run = RunCli({"--title", "New", lib}, m_run);

    EXPECT_EQ(
        run.err,
        About(m_bad, std::string("cannot be opened for writing: ") + c.cause) + kNothingWritten);
    EXPECT_EQ(run.status, 1);
    const std::string paths[] = {m_first, m_second, m_bad};
    for (std::size_t i = 0; i < std::size(paths); ++i)
        EXPECT_TRUE(StateOf(paths[i]) == before[i]) << paths[i] << " was written";
}

INSTANTIATE_TEST_SUITE_P(WriteSafety, OneFileCannotBeWritten, ::testing::ValuesIn(kObstacles),
                         [](const ::testing::TestParamInfo<ObstacleCase>& info) {
                             return std::string(info.param.name);
                         });

// A cover that cannot be written would be skipped anyway: it does not stop the others.
TEST_F(WriteSafety, AReadOnlyFileWithoutAudioDoesNotStopTheBatch)
{
    const std::string song = m_dir.Write("lib/song.mp3", Frames(20));
    const std::string cover = m_dir.Write("lib/cover.mp3", JpegPicture(5000));  // misnamed
    ASSERT_EQ(0, ::chmod(song.c_str(), 0666));
    ASSERT_EQ(0, ::chmod(cover.c_str(), 0444));
    fixtures::ProgramRun run;
    std::string why;
    RunUnprivileged(m_dir.Path(), run, why);
    if (!why.empty())
        GTEST_SKIP() << "cannot run the program as an unprivileged user: " << why;
    const Bytes picture = fixtures::ReadFile(cover);

    const RunResult result = RunCli({"--title", "New", m_dir.File("lib")}, run);

    EXPECT_EQ(result.err, About(cover, kNoAudio));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fixtures::ReadFile(song), Titled(Frames(20), "New"));
    EXPECT_EQ(fixtures::ReadFile(cover), picture);
}

// ---- one file, several names ----------------------------------------------------------

// The writes to one file under every name it was reached by, counted by an inotify watch:
// each write is an IN_MODIFY, and an IN_CLOSE_WRITE (each open for writing ends with one)
// comes between two of them, so that the kernel does not fold them into one.
class WriteCount {
public:
    explicit WriteCount(const std::string& path)
        : m_watch(path, IN_MODIFY | IN_CLOSE_WRITE)
    {
    }
    bool IsWatching() const { return m_watch.IsWatching(); }
    int Writes()
    {
        int writes = 0;
        while (const unsigned mask = m_watch.NextEvent(0))
            writes += (mask & IN_MODIFY) != 0 ? 1 : 0;
        return writes;
    }

private:
    fixtures::PathWatch m_watch;
};

// A file reached by several names is written once: a removal from a file that carries
// two ID3v1 tags takes away only the last, and an edit is one write.
TEST_F(WriteSafety, AFileReachedBySeveralNamesIsWrittenOnce)
{
    const Bytes audio = Frames(30);
    const Bytes twoTags = Joined({audio, Tag("First"), Tag("Second")});
    struct Names {
        std::vector<std::string> args;
        std::string directory;  // the program's working folder, for relative names
        std::string file;
        std::string err;
    };
    const struct {
        const char* name;
        std::function<Names()> make;
    } cases[] = {
        {"hard links in a folder",
         [&] {
             const std::string a = m_dir.Write("lib/a.mp3", twoTags);
             const std::string b = m_dir.File("lib/b.mp3");
             std::filesystem::create_hard_link(a, b);
             return Names{{m_dir.File("lib")}, "", a, About(b, SameFileAs(a))};
         }},
        {"two links to one file beside them",
         [&] {
             const std::string file = m_dir.Write("lib/song.bin", twoTags);
             const std::string x = m_dir.Link("song.bin", "lib/x.mp3");
             const std::string y = m_dir.Link("song.bin", "lib/y.mp3");
             return Names{{m_dir.File("lib")}, "", file, About(y, SameFileAs(x))};
         }},
        {"a folder named twice",
         [&] {
             const std::string file = m_dir.Write("lib/song.mp3", twoTags);
             const std::string lib = m_dir.File("lib");
             return Names{{lib, lib}, "", file, About(file, SameFileAs(file))};
         }},
        {"one file spelt two ways",
         [&] {
             const std::string file = m_dir.Write("dir/x.mp3", twoTags);
             return Names{{"./dir/x.mp3", "dir//x.mp3"},
                          m_dir.Path(),
                          file,
                          About("dir//x.mp3", SameFileAs("./dir/x.mp3"))};
         }},
    };
    const struct {
        const char* name;
        std::vector<std::string> options;
        Bytes after;
    } edits[] = {
        {"a removal", {"--remove"}, Joined({audio, Tag("First")})},
        {"a field", {"--title", "Third"}, Joined({audio, Tag("First"), Tag("Third")})},
    };
    for (const auto& c : cases) {
        for (const auto& edit : edits) {
            SCOPED_TRACE(std::string(c.name) + ", " + edit.name);
            std::filesystem::remove_all(m_dir.File("lib"));
            std::filesystem::remove_all(m_dir.File("dir"));
            const Names names = c.make();
            WriteCount count(names.file);
            ASSERT_TRUE(count.IsWatching());
            std::vector<std::string> args = edit.options;
            args.insert(args.end(), names.args.begin(), names.args.end());
            fixtures::ProgramRun run;
            run.directory = names.directory;

            const RunResult result = RunCli(args, run);

            EXPECT_EQ(result.err, names.err);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(fixtures::ReadFile(names.file), edit.after);
            EXPECT_EQ(count.Writes(), 1);
        }
    }
}

// ---- deep folders and loops -----------------------------------------------------------

// One file at the bottom of `depth` nested folders, made, read and removed through
// descriptors a folder at a time: its path is longer than any the system takes at once.
class DeepTree {
public:
    static constexpr const char* kFolder = "nested";
    static constexpr const char* kFile = "song.mp3";

    DeepTree(const std::string& root, int depth, const Bytes& file)
        : m_depth(depth),
          m_root(root)
    {
        m_path = root;
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < depth && fd >= 0; ++i) {
            const int next = ::mkdirat(fd, kFolder, 0755) == 0
                ? ::openat(fd, kFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                : -1;
            ::close(fd);
            fd = next;
            m_path += std::string("/") + kFolder;
        }
        m_path += std::string("/") + kFile;
        if (fd < 0)
            return;
        const int out = ::openat(fd, kFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ::close(fd);
        if (out < 0)
            return;
        m_made = ::write(out, file.data(), file.size()) == static_cast<ssize_t>(file.size());
        ::close(out);
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;
    ~DeepTree()
    {
        int fd = Bottom();
        if (fd < 0)
            return;
        ::unlinkat(fd, kFile, 0);
        for (int i = 0; i < m_depth && fd >= 0; ++i) {
            const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = up >= 0 && ::unlinkat(up, kFolder, AT_REMOVEDIR) == 0 ? up : -1;
            if (fd < 0 && up >= 0)
                ::close(up);
        }
        if (fd >= 0)
            ::close(fd);
    }

    bool IsMade() const { return m_made; }
    const std::string& FilePath() const { return m_path; }

    Bytes Read() const
    {
        Bytes bytes;
        const int folder = Bottom();
        const int in = folder >= 0 ? ::openat(folder, kFile, O_RDONLY | O_CLOEXEC) : -1;
        if (folder >= 0)
            ::close(folder);
        if (in < 0)
            return bytes;
        unsigned char buffer[4096];
        ssize_t n;
        while ((n = ::read(in, buffer, sizeof buffer)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        ::close(in);
        return bytes;
    }

private:
    int Bottom() const
    {
        int fd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < m_depth && fd >= 0; ++i) {
            const int next = ::openat(fd, kFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        return fd;
    }

    int m_depth;
    std::string m_root;
    std::string m_path;
    bool m_made = false;
};

class DeepFolder : public ::testing::TestWithParam<int> {
protected:
    fixtures::TempDir m_dir;
};

// The walk and the opens reach a file past PATH_MAX, with the soft limit of open files a
// shell usually gives (1024) and the folders held open on the way down.
TEST_P(DeepFolder, AFileAtTheBottomIsShownAndWritten)
{
    const int depth = GetParam();
    constexpr rlim_t kShellLimit = 1024;
    rlimit limit{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < static_cast<rlim_t>(depth) + 64)
        GTEST_SKIP() << "the hard limit of open files (" << limit.rlim_max
                     << ") is below the depth";
    const std::string root = m_dir.File("deep");
    std::filesystem::create_directory(root);
    const Bytes audio = Frames(20);
    const DeepTree tree(root, depth, audio);
    ASSERT_TRUE(tree.IsMade());
    ASSERT_GT(tree.FilePath().size(), static_cast<std::size_t>(PATH_MAX));
    fixtures::ProgramRun run;
    run.limitOpenFiles = true;
    run.openFileLimit = std::min<rlim_t>(kShellLimit, limit.rlim_max);

    const RunResult shown = RunCli({"--json", root}, run);
    const RunResult written = RunCli({"--title", "Deep", root}, run);

    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.status, 0);
    const std::vector<std::string> paths = JsonPaths(shown.out);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0] == tree.FilePath()) << "the path differs";  // too long to print
    EXPECT_EQ(nlohmann::json::parse(shown.out).at("frames"), 20);
    EXPECT_EQ(written.err, "");
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(tree.Read(), Titled(audio, "Deep"));
}

// 16,000 folders are more than a walk that recursed could hold on its 8 MiB stack.
INSTANTIATE_TEST_SUITE_P(WriteSafety, DeepFolder, ::testing::Values(1000, 3000, 16000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Depth" + std::to_string(info.param);
                         });

// A folder mounted into its own subfolder (root only) while this lives.
class BindMount {
public:
    BindMount(const std::string& folder, const std::string& at)
        : m_at(at),
          m_mounted(::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0)
    {
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    ~BindMount()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    bool IsMounted() const { return m_mounted; }

private:
    std::string m_at;
    bool m_mounted;
};

// A folder with two files, its links to folders making loops: neither loop is followed.
class LoopingFolder : public WriteSafety {
protected:
    LoopingFolder()
    {
        m_dir.Write("lib/top.mp3", m_audio);
        m_dir.Write("lib/sub/inner.mp3", m_audio);
        m_dir.Link(".", "lib/loop");
        m_dir.Link("../..", "lib/sub/up");
    }

    // Each file is shown once and written once, and nothing is skipped as seen before.
    void ExpectEachFileOnce() const
    {
        const std::string lib = m_dir.File("lib");
        const RunResult shown = RunCli({"--json", lib});
        const RunResult written = RunCli({"--title", "Once", lib});

        EXPECT_EQ(
            JsonPaths(shown.out),
            (std::vector<std::string>{m_dir.File("lib/sub/inner.mp3"), m_dir.File("lib/top.mp3")}));
        EXPECT_EQ(shown.err, "");
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(written.status, 0);
        for (const char* file : {"lib/top.mp3", "lib/sub/inner.mp3"})
            EXPECT_EQ(fixtures::ReadFile(m_dir.File(file)), Titled(m_audio, "Once")) << file;
    }

    const Bytes m_audio = Frames(20);
};

TEST_F(LoopingFolder, LinksToFoldersAreNotFollowed)
{
    ExpectEachFileOnce();
}

// The folder mounted into its own subfolder shows the walk a folder it is inside.
TEST_F(LoopingFolder, ABindMountIntoItselfIsNotEnteredAgain)
{
    const BindMount mount(m_dir.File("lib"), m_dir.MakeFolder("lib/sub/mnt"));
    if (!mount.IsMounted())
        GTEST_SKIP() << "cannot bind-mount a folder here (needs root)";
    ExpectEachFileOnce();
}

// ---- standard error closed early ------------------------------------------------------

// Standard error is a pipe of one page whose reader takes the first line and closes it,
// as `2>&1 | head -1` does: the messages behind it are lost, and every file is still
// written; the lost messages make the status 1, and the program is not killed by SIGPIPE.
TEST_F(WriteSafety, AClosedStandardErrorDoesNotCutABatchShort)
{
    constexpr int kFiles = 300;
    const Bytes audio = Frames(3);
    const std::string outside = m_dir.Write("outside/song.mp3", audio);
    TagFields expected;
    expected.title = "P";
    expected.year = "1234";
    const Bytes written = Joined({audio, fixtures::MakeId3v1Tag(expected)});
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool links;
    } cases[] = {
        // The year's warning for every file, printed while the files are checked.
        {"warnings during the check", {"--year", "12345", "--title", "P"}, false},
        // A skipped link beside every file, printed while the folder is walked.
        {"messages during the walk", {"--year", "1234", "--title", "P"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir.File("lib"));
        std::vector<std::string> files;
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "lib/%03d.mp3", i);
            files.push_back(m_dir.Write(name, audio));
            if (c.links)
                m_dir.Link(outside, std::string(name) + ".link.mp3");
        }
        int fds[2];
        ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
        ASSERT_GT(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
        fixtures::ChildSetup setup;
        setup.argv = {QUORVANE_CLI_PATH};
        setup.argv.insert(setup.argv.end(), c.options.begin(), c.options.end());
        setup.argv.push_back(m_dir.File("lib"));
        setup.err = fds[1];
        const pid_t pid = fixtures::StartChild(setup);
        ::close(fds[1]);
        std::string first;
        char byte = 0;
        while (::read(fds[0], &byte, 1) == 1 && byte != '\n')
            first += byte;
        ::close(fds[0]);
        const int status = fixtures::WaitForChild(pid);

        EXPECT_EQ(first.rfind("quorvane-cli: ", 0), 0u) << first;
        EXPECT_EQ(status, 1) << "128 + 13 is SIGPIPE";
        std::size_t unwritten = 0;
        for (const std::string& file : files)
            unwritten += fixtures::ReadFile(file) == written ? 0 : 1;
        EXPECT_EQ(unwritten, 0u);
    }
    EXPECT_EQ(fixtures::ReadFile(outside), audio);
}

// ---- the closing summary --------------------------------------------------------------

// Each file lasts 1.944 s (27 frames of 576 samples at 8 kHz): the sum is 3888 s, where
// whole seconds per file give 2000 s (cut) or 4000 s (rounded).
TEST_F(WriteSafety, TheSummarysPlayingTimeIsTheSumOfExactLengthsRoundedOnce)
{
    constexpr int kFiles = 2000;
    const Bytes audio = Frames(27, Stream(Version::Mpeg25, 3, 1, 2));
    for (int i = 0; i < kFiles; ++i)
        m_dir.Write("lib/" + std::to_string(i) + ".mp3", audio);
    fixtures::ProgramRun onTerminal;
    onTerminal.err = fixtures::Stream::Terminal;

    const RunResult run = RunCli({"--json", m_dir.File("lib")}, onTerminal);

    EXPECT_EQ(run.status, 0);
    std::smatch summary;
    const std::regex kSummary(
        "quorvane-cli: ([0-9]+) files, ([0-9]+) frames, ([0-9:]+) playing time, ");
    ASSERT_TRUE(std::regex_search(run.terminal, summary, kSummary)) << run.terminal;
    EXPECT_EQ(summary[1], std::to_string(kFiles));
    EXPECT_EQ(summary[2], std::to_string(kFiles * 27));
    EXPECT_EQ(summary[3], "1:04:48");
}

// ---- nothing to do --------------------------------------------------------------------

TEST_F(WriteSafety, AFolderWithoutAudioFilesIsNamedAndNothingHappens)
{
    const std::string empty = m_dir.MakeFolder("empty");
    m_dir.MakeFolder("empty/sub");
    const std::string covers = m_dir.MakeFolder("covers");
    const std::string cover = m_dir.Write("covers/cover.jpg", JpegPicture(1000));
    m_dir.Write("covers/notes.txt", TextBytes("notes\n"));
    const std::string hint =
        " (it takes *.mp3, *.mp2, *.mp1 and *.mpa; --all-files takes every file)";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"an empty folder", {empty}, About(empty, "no audio file found" + hint)},
        {"covers and notes", {covers}, About(covers, "no audio file found" + hint)},
        {"an edit of them",
         {"--title", "X", empty, covers},
         About(empty, "no audio file found" + hint) + About(covers, "no audio file found" + hint)},
        {"every file of an empty folder",
         {"--all-files", empty},
         About(empty, "no audio file found")},
    };
    MakeOld(cover);
    const FileState before = StateOf(cover);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunCli(c.args);

        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(StateOf(cover) == before);
    }
}

// Only a folder read whole is known to hold no audio file: one that cannot be read is
// named for that alone, with no advice to widen a search that never looked.
TEST_F(WriteSafety, AFolderThatCannotBeReadIsNotSaidToHoldNoAudio)
{
    const std::string locked = m_dir.MakeFolder("locked");
    m_dir.Write("locked/song.mp3", Frames(20));
    fixtures::ProgramRun run;
    std::string why;
    RunUnprivileged(m_dir.Path(), run, why);
    if (!why.empty())
        GTEST_SKIP() << "cannot run the program as an unprivileged user: " << why;
    ASSERT_EQ(0, ::chmod(locked.c_str(), 0));
    const std::string unread = About(locked, "cannot be read: Permission denied");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"shown", {locked}, unread},
        {"written", {"--title", "X", locked}, unread + kNothingWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = RunCli(c.args, run);

        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 1);
    }
    ::chmod(locked.c_str(), 0700);  // so that the folder can be removed
}

// Nothing to remove is nothing written: not a byte, not the modification time.
TEST_F(WriteSafety, RemovingATagThatIsNotThereTouchesNothing)
{
    const Bytes audio = Frames(20);
    const std::string named = m_dir.Write("named.mp3", audio);
    const std::string inFolder = m_dir.Write("lib/song.mp3", audio);
    const struct {
        const char* name;
        std::string arg;
        std::string file;
    } cases[] = {{"named", named, named}, {"in a folder", m_dir.File("lib"), inFolder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeOld(c.file);
        const FileState before = StateOf(c.file);

        const RunResult run = RunCli({"--remove", c.arg});

        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(StateOf(c.file) == before);
    }
}

}  // namespace
