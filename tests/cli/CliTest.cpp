// SPDX-License-Identifier: MIT
// quorvane-cli end to end: the built binary runs on files made here, and its standard
// output, standard error, exit status and the bytes of the files are checked exactly.

#include <gtest/gtest.h>

#ifdef _WIN32
#include "WindowsApi.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "Fixtures.h"
#include "Genres.h"
#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "Programs.h"

namespace {

using fixtures::Bytes;
using fixtures::TagFields;

using RunResult = fixtures::ProgramResult;

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The report the dialog would show for `path`, with LF line ends.
std::string ReportOf(const std::string& path)
{
    CMpegAudioFile record("");
    const bool opened = record.Analyze(path);
    return WithLf(BuildInfoReport(record, opened, path));
}

Bytes WithTag(Bytes audio, const TagFields& tag)
{
    fixtures::Append(audio, fixtures::MakeId3v1Tag(tag));
    return audio;
}

Bytes Last128(const Bytes& file)
{
    return file.size() < 128 ? Bytes{} : Bytes(file.end() - 128, file.end());
}

Bytes AllBut128(const Bytes& file)
{
    return file.size() < 128 ? file : Bytes(file.begin(), file.end() - 128);
}

const Bytes& Audio()
{
    static const Bytes audio = fixtures::MakeFrames({}, 1000);  // MPEG 1 Layer III, 0:26
    return audio;
}

// Fields that sit on their edges: an artist filling its 30 bytes, a Windows-1252 byte in
// the album, a full year, a track (ID3v1.1) and a genre.
TagFields BaseTag()
{
    return {"Title", "The Artist Who Fills 30 Bytes!", "Alb\xE9m", "2001", "Comment", 7, 17};
}

const char* const kErrorLine = "Error reading MP3 information from file '{path}'.\n";

// The tag section that BaseTag() shows as.
const char* const kBaseTagSection =
    "--- ID3v1 tag ---\n"
    "Title: Title\n"
    "Artist: The Artist Who Fills 30 Bytes!\n"
    "Album: Alb\u00E9m\n"
    "Track: 7\n"
    "Year: 2001\n"
    "Genre: Rock (17)\n"
    "Comment: Comment\n";

class CliTest : public ::testing::Test {
protected:
    fixtures::TempDir m_dir;
};

TEST_F(CliTest, ShowsTheReportAndTheTagOfAGoodFile)
{
    const std::string path = m_dir.Write("song.mp3", WithTag(Audio(), BaseTag()));

    const RunResult run = RunCli({path});

    EXPECT_EQ(run.out, "File: " + path + "\n"
                       "Validity: Data is okay. ID3v1 tag is okay. \n"
                       "\n"
                       "--- MP3 Frame information ---\n"
                       "# of frames: 1000\n"
                       "Length: 0:26 seconds\n"
                       "MPEG Type: MPEG 1 Layer 3\n"
                       "CRC: No\n"
                       "Bitrate: 128 kbps\n"
                       "Sample Rate: 44100\n"
                       "Channel Mode: Joint Stereo\n"
                       "Emphasis: N/A\n"
                       "Copyrighted: No\n"
                       "Original: Yes\n"
                       + kBaseTagSection);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_F(CliTest, AMissingFileGivesTheErrorLineOnStandardErrorAndStatus1)
{
    const std::string path = m_dir.File("missing.mp3");

    const RunResult run = RunCli({path});

    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, Replace(kErrorLine, "{path}", path));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fixtures::FileExists(path));
}

TEST_F(CliTest, AMixShowsTheGoodFilesSeparatedByABlankLineAndFailsForTheRest)
{
    const std::string good = m_dir.Write("good.mp3", WithTag(Audio(), BaseTag()));
    const std::string missing = m_dir.File("missing.mp3");
    const std::string untagged = m_dir.Write("untagged.mp3", Audio());

    const RunResult run = RunCli({good, missing, untagged});

    EXPECT_EQ(run.out,
              ReportOf(good) + kBaseTagSection + "\n" + ReportOf(untagged) + "No ID3v1 tag.\n");
    EXPECT_EQ(run.err, Replace(kErrorLine, "{path}", missing));
    EXPECT_EQ(run.status, 1);
}

// The report part of the output is the dialog's report with LF line ends; the tag part
// shows the tag's bytes as UTF-8 text.
TEST_F(CliTest, ShowsTheSameReportAsTheDialogAndTheTagAsText)
{
    fixtures::FrameFields mpeg2;
    mpeg2.version = fixtures::Version::Mpeg2;
    mpeg2.layer = 2;
    mpeg2.crc = true;
    mpeg2.bitrateIndex = 8;
    mpeg2.channelMode = 3;
    mpeg2.copyright = true;
    mpeg2.emphasis = 1;
    Bytes id3v2Led = fixtures::MakeId3v2Tag(Bytes(300, 0xFF));
    fixtures::Append(id3v2Led, fixtures::MakeFrames(mpeg2, 50));

    const std::string comment30 = "A comment of thirty bytes ok!!";
    const struct {
        const char* name;
        Bytes file;
        std::string tagSection;
    } cases[] = {
        {"frames and a tag", WithTag(Audio(), BaseTag()), kBaseTagSection},
        {"empty file", {}, "No ID3v1 tag.\n"},
        {"127 bytes", Bytes(127, 'x'), "No ID3v1 tag.\n"},
        {"a tag alone, no genre, ID3v1.0",
         fixtures::MakeId3v1Tag({"", "", "", "", comment30, 0, 255}),
         "--- ID3v1 tag ---\nTitle: \nArtist: \nAlbum: \nTrack: 0\nYear: \n"
         "Genre: none (255)\nComment: "
             + comment30 + "\n"},
        {"ID3v2 first, MPEG 2 Layer II, genre past the table",
         WithTag(id3v2Led, {"\x80uro \x81", "\x93quoted\x94", "", "1999", "", 255, 200}),
         "--- ID3v1 tag ---\nTitle: \u20ACuro \u0081\nArtist: \u201Cquoted\u201D\nAlbum: \n"
         "Track: 255\nYear: 1999\nGenre: none (200)\nComment: \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.Write("file.mp3", c.file);

        const RunResult run = RunCli({path});

        EXPECT_EQ(run.out, ReportOf(path) + c.tagSection);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST_F(CliTest, JsonGivesOneObjectPerLineWithEveryField)
{
    const std::string good = m_dir.Write("good.mp3", WithTag(Audio(), BaseTag()));
    const std::string missing = m_dir.File("missing.mp3");
    const std::string untagged = m_dir.Write("untagged.mp3", Bytes(10, 0));

    const RunResult run = RunCli({"--json", good, missing, untagged});

    std::istringstream lines(run.out);
    std::vector<nlohmann::json> objects;
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0],
              nlohmann::json::parse(R"({
        "path": )" + nlohmann::json(good).dump()
                                    + R"(, "opened": true, "valid_data": true, "valid_tag": true,
        "frames": 1000, "length_seconds": 26,
        "version": {"number": 3, "name": "MPEG 1"}, "layer": 3, "crc": false,
        "bitrate_kbps": 128, "sample_rate_hz": 44100,
        "channel_mode": {"number": 1, "name": "Joint Stereo"},
        "emphasis": {"number": 0, "name": "N/A"}, "copyrighted": false, "original": true,
        "title": "Title", "artist": "The Artist Who Fills 30 Bytes!", "album": "Alb\u00e9m",
        "year": "2001", "comment": "Comment", "track": 7,
        "genre": {"index": 17, "name": "Rock"}, "codepage": 1252})"));
    EXPECT_EQ(objects[1],
              nlohmann::json::parse(R"({"path": )" + nlohmann::json(missing).dump()
                                    + R"(, "opened": false})"));
    EXPECT_EQ(objects[2]["valid_data"], false);
    EXPECT_EQ(objects[2]["valid_tag"], false);
    EXPECT_EQ(objects[2]["frames"], 0);
    EXPECT_EQ(objects[2]["version"], nlohmann::json::parse(R"({"number": 0, "name": "N/A"})"));
    EXPECT_EQ(objects[2]["title"], "");
    EXPECT_EQ(objects[2]["track"], 0);
    EXPECT_EQ(objects[2]["genre"], nlohmann::json::parse(R"({"index": 255, "name": null})"));
    EXPECT_EQ(run.err, Replace(kErrorLine, "{path}", missing));
    EXPECT_EQ(run.status, 1);
}

#ifndef _WIN32
// A POSIX name is bytes; one that is not UTF-8 (Windows names are UTF-16: the Windows
// tests below give the JSON of a name without a UTF-8 form).
TEST_F(CliTest, JsonOfAPathThatIsNotUtf8StillParses)
{
    const std::string path = m_dir.Write("\xFF.mp3", Audio());

    const RunResult run = RunCli({"--json", path});

    const nlohmann::json object = nlohmann::json::parse(run.out);
    EXPECT_EQ(object["path"], m_dir.Path() + "/\uFFFD.mp3");
    EXPECT_EQ(object["opened"], true);
    EXPECT_EQ(run.status, 0);
    // The bytes themselves, lossless, for a script to open the file again.
    std::string hex;
    for (const char c : path) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    EXPECT_EQ(object["path_bytes"], hex);
}
#endif

// Only the given field's bytes change: a field's bytes behind its first zero stay too
// (a title "AB", zero, "CD_hidden" keeps "CD_hidden" when only the year is given).
TEST_F(CliTest, BytesBehindAZeroInsideAnotherFieldStay)
{
    Bytes tag = fixtures::MakeId3v1Tag(BaseTag());
    const std::string title("AB\0CD_hidden", 12);
    std::copy(title.begin(), title.end(), tag.begin() + 3);
    Bytes file = Audio();
    fixtures::Append(file, tag);
    const std::string path = m_dir.Write("hidden.mp3", file);

    const RunResult run = RunCli({"--year", "1999", path});

    Bytes expected = tag;
    const std::string year = "1999";
    std::copy(year.begin(), year.end(), expected.begin() + 93);
    EXPECT_EQ(Last128(fixtures::ReadFile(path)), expected);
    EXPECT_EQ(run.status, 0);
}

// Each writing option changes its own bytes of the tag and nothing else in the file.
TEST_F(CliTest, EachFieldOptionChangesOnlyItsOwnBytes)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        void (*change)(TagFields&);
        std::string err;  // {path} stands for the file
    } cases[] = {
        {"title", {"--title", "New Title"}, [](TagFields& t) { t.title = "New Title"; }, ""},
        {"title in UTF-8",
         {"--title", "Caf\u00E9 \u20AC"},
         [](TagFields& t) { t.title = "Caf\xE9 \x80"; },
         ""},
        {"empty title", {"--title", ""}, [](TagFields& t) { t.title = ""; }, ""},
        {"title of 30",
         {"--title", std::string(30, 't')},
         [](TagFields& t) { t.title = std::string(30, 't'); },
         ""},
        {"title of 31 is cut",
         {"--title", std::string(30, 't') + "u"},
         [](TagFields& t) { t.title = std::string(30, 't'); },
         "quorvane-cli: warning: '{path}': the title is cut to 30 characters: \""
             + std::string(30, 't') + "\"\n"},
        {"artist", {"--artist", "Someone"}, [](TagFields& t) { t.artist = "Someone"; }, ""},
        {"album", {"--album", "Other"}, [](TagFields& t) { t.album = "Other"; }, ""},
        {"year", {"--year", "1999"}, [](TagFields& t) { t.year = "1999"; }, ""},
        {"year of 5 is cut",
         {"--year", "20245"},
         [](TagFields& t) { t.year = "2024"; },
         "quorvane-cli: warning: '{path}': the year is cut to 4 characters: \"2024\"\n"},
        {"comment",
         {"--comment", "New comment"},
         [](TagFields& t) { t.comment = "New comment"; },
         ""},
        {"comment of 29 beside a track is cut",
         {"--comment", std::string(29, 'c')},
         [](TagFields& t) { t.comment = std::string(28, 'c'); },
         "quorvane-cli: warning: '{path}': the comment is cut to 28 characters: \""
             + std::string(28, 'c') + "\"\n"},
        {"comment of 30 with track 0",
         {"--comment", std::string(30, 'c'), "--track", "0"},
         [](TagFields& t) {
             t.comment = std::string(30, 'c');
             t.track = 0;
         },
         ""},
        {"track", {"--track", "9"}, [](TagFields& t) { t.track = 9; }, ""},
        {"track 0 gives ID3v1.0", {"--track", "0"}, [](TagFields& t) { t.track = 0; }, ""},
        {"track 255", {"--track", "255"}, [](TagFields& t) { t.track = 255; }, ""},
        {"track 300 is stored as 255",
         {"--track", "300"},
         [](TagFields& t) { t.track = 255; },
         "quorvane-cli: warning: track 300 is stored as 255 (a tag holds 0 to 255)\n"},
        {"track -5 is stored as 0",
         {"--track", "-5"},
         [](TagFields& t) { t.track = 0; },
         "quorvane-cli: warning: track -5 is stored as 0 (a tag holds 0 to 255)\n"},
        {"genre by name, any case", {"--genre", "jAzZ"}, [](TagFields& t) { t.genre = 8; }, ""},
        {"genre name with spaces",
         {"--genre", "rock & roll"},
         [](TagFields& t) { t.genre = 78; },
         ""},
        {"last genre", {"--genre", "SYNTHPOP"}, [](TagFields& t) { t.genre = 147; }, ""},
        {"genre by index", {"--genre", "0"}, [](TagFields& t) { t.genre = 0; }, ""},
        {"genre 147", {"--genre", "147"}, [](TagFields& t) { t.genre = 147; }, ""},
        {"genre none", {"--genre", "none"}, [](TagFields& t) { t.genre = 255; }, ""},
        {"genre 255", {"--genre", "255"}, [](TagFields& t) { t.genre = 255; }, ""},
        {"several fields",
         {"--artist", "X", "--genre", "Pop", "--track", "1"},
         [](TagFields& t) {
             t.artist = "X";
             t.genre = 13;
             t.track = 1;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.Write("song.mp3", WithTag(Audio(), BaseTag()));
        TagFields expected = BaseTag();
        c.change(expected);
        std::vector<std::string> args = c.args;
        args.push_back(path);

        const RunResult run = RunCli(args);

        const Bytes after = fixtures::ReadFile(path);
        EXPECT_EQ(Last128(after), fixtures::MakeId3v1Tag(expected));
        EXPECT_TRUE(AllBut128(after) == Audio());
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, Replace(c.err, "{path}", path));
        EXPECT_EQ(run.status, 0);
    }
}

TEST_F(CliTest, AFileWithoutATagGetsOneWithOnlyTheGivenFields)
{
    const std::string path = m_dir.Write("plain.mp3", Audio());

    const RunResult run = RunCli({"--album", "Only this", path});

    TagFields expected;
    expected.album = "Only this";
    EXPECT_EQ(fixtures::ReadFile(path), WithTag(Audio(), expected));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_F(CliTest, GivingATrackCutsAThirtyByteCommentOfTheFileWithAWarning)
{
    TagFields v10 = BaseTag();
    v10.comment = std::string(30, 'k');
    v10.track = 0;
    const std::string path = m_dir.Write("v10.mp3", WithTag(Audio(), v10));

    const RunResult run = RunCli({"--track", "3", path});

    TagFields expected = v10;
    expected.comment = std::string(28, 'k');
    expected.track = 3;
    EXPECT_EQ(Last128(fixtures::ReadFile(path)), fixtures::MakeId3v1Tag(expected));
    EXPECT_EQ(run.err,
              "quorvane-cli: warning: '" + path + "': the comment is cut to 28 characters: \""
                  + std::string(28, 'k') + "\"\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(CliTest, SeveralFilesEachKeepTheirOwnOtherFields)
{
    TagFields other{"Second", "Another", "", "1970", "", 0, 80};
    const std::string first = m_dir.Write("first.mp3", WithTag(Audio(), BaseTag()));
    const std::string second = m_dir.Write("second.mp3", WithTag(Audio(), other));

    const RunResult run = RunCli({"--year", "1980", first, second});

    TagFields firstExpected = BaseTag();
    firstExpected.year = "1980";
    other.year = "1980";
    EXPECT_EQ(fixtures::ReadFile(first), WithTag(Audio(), firstExpected));
    EXPECT_EQ(fixtures::ReadFile(second), WithTag(Audio(), other));
    EXPECT_EQ(run.status, 0);
}

TEST_F(CliTest, RemoveCutsTheTagAndLeavesAnUntaggedFileAsItIs)
{
    const std::string tagged = m_dir.Write("tagged.mp3", WithTag(Audio(), BaseTag()));
    const std::string untagged = m_dir.Write("untagged.mp3", Audio());

    const RunResult run = RunCli({"--remove", tagged, untagged});

    EXPECT_TRUE(fixtures::ReadFile(tagged) == Audio());
    EXPECT_TRUE(fixtures::ReadFile(untagged) == Audio());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

#ifdef _WIN32
constexpr int LOCK_SH = 1;
constexpr int LOCK_EX = 2;

// Holds a file open as another program using it would: a reader that lets others read
// (LOCK_SH), or one that lets nobody in (LOCK_EX).
class LockHeld {
public:
    LockHeld(const std::string& path, int operation)
        : m_handle(::CreateFileA(path.c_str(), GENERIC_READ,
                                 operation == LOCK_SH ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    LockHeld(const LockHeld&) = delete;
    LockHeld& operator=(const LockHeld&) = delete;
    ~LockHeld()
    {
        if (Locked())
            ::CloseHandle(m_handle);
    }
    bool Locked() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};
#else
// Holds an advisory lock on a file, as another program using it would.
class LockHeld {
public:
    LockHeld(const std::string& path, int operation)
        : m_fd(::open(path.c_str(), O_RDONLY))
    {
        m_locked = m_fd >= 0 && ::flock(m_fd, operation | LOCK_NB) == 0;
    }
    LockHeld(const LockHeld&) = delete;
    LockHeld& operator=(const LockHeld&) = delete;
    ~LockHeld()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};
#endif

// Every file is opened for writing by the check, as its write will open it: one that
// another program holds (a reader that lets only readers in, or a writer) is found before
// anything is written, and then no file is.
TEST_F(CliTest, AFileInUseIsFoundByTheCheckAndNothingIsWritten)
{
    const Bytes bytes = WithTag(Audio(), BaseTag());
    const struct {
        const char* name;
        int lock;
        std::vector<std::string> options;
    } cases[] = {
        {"read by another program", LOCK_SH, {"--title", "New"}},
        {"written by another program", LOCK_EX, {"--remove"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string busy = m_dir.Write("busy.mp3", bytes);
        const std::string idle = m_dir.Write("idle.mp3", bytes);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {idle, busy});
        RunResult run;
        {
            // Windows lets nobody read a file held without sharing, the test included:
            // it looks at the file once the other program has let it go.
            const LockHeld other(busy, c.lock);
            ASSERT_TRUE(other.Locked());
            run = RunCli(args);
        }

        EXPECT_TRUE(fixtures::ReadFile(idle) == bytes);
        EXPECT_TRUE(fixtures::ReadFile(busy) == bytes);
        EXPECT_EQ(run.err, "quorvane-cli: '" + busy
                               + "': cannot be opened for writing: in use by another program\n"
                                 "quorvane-cli: nothing was written\n");
        EXPECT_EQ(run.status, 1);
    }
}

// A refused command names every problem and writes nothing, not even to the good files.
TEST_F(CliTest, RefusalsWriteNothing)
{
    const std::string textRefused =
        "quorvane-cli: --artist: \"{text}\" holds characters code page 1252 cannot hold,"
        " such as \"{first}\" (--codepage chooses another)\n";
    const std::string notText = "quorvane-cli: --artist: \"{text}\" is not UTF-8 text\n";
    const auto refusedText = [&](const std::string& text, const std::string& first) {
        return Replace(Replace(textRefused, "{text}", text), "{first}", first);
    };
    const std::string genreRefused =
        "quorvane-cli: --genre: unknown genre \"{text}\";"
        " --list-genres shows the names and numbers\n";
    const std::string trackRefused = "quorvane-cli: --track: \"{text}\" is not a whole number\n";
    const std::string missingRefused = "quorvane-cli: '{missing}': no such file\n";
    const struct {
        const char* name;
        std::vector<std::string> args;  // the good and the untagged file follow
        std::string err;                // before "nothing was written"
        int status;
    } cases[] = {
        {"missing path", {"--title", "X", "{missing}"}, missingRefused, 1},
        {"missing path on removal", {"--remove", "{missing}"}, missingRefused, 1},
        {"text outside the code page",
         {"--artist", "\u65E5\u672C"},
         refusedText("\u65E5\u672C", "\u65E5"),
         2},
#ifndef _WIN32
        // A Windows command line is UTF-16: it cannot hold a byte that is not text.
        {"text that is not UTF-8", {"--artist", "\xFF"}, Replace(notText, "{text}", "\xFF"), 2},
#endif
        // The C runtime's code-page copy of a Windows command line has "A" for it.
        {"text the code page has only a look-alike for",
         {"--artist", "\u0100"},
         refusedText("\u0100", "\u0100"),
         2},
        // On Linux not UTF-8; on Windows a lone surrogate, which UTF-16 forbids.
        {"a surrogate without its partner",
         {"--artist", "\xED\xA0\x80"},
         Replace(notText, "{text}", "\xED\xA0\x80"),
         2},
        {"unknown genre name", {"--genre", "Rokc"}, Replace(genreRefused, "{text}", "Rokc"), 2},
        {"empty genre", {"--genre", ""}, Replace(genreRefused, "{text}", ""), 2},
        {"genre past the table", {"--genre", "148"}, Replace(genreRefused, "{text}", "148"), 2},
        {"genre past a byte", {"--genre", "256"}, Replace(genreRefused, "{text}", "256"), 2},
        {"negative genre", {"--genre", "-1"}, Replace(genreRefused, "{text}", "-1"), 2},
        {"track of letters", {"--track", "abc"}, Replace(trackRefused, "{text}", "abc"), 2},
        {"empty track", {"--track", ""}, Replace(trackRefused, "{text}", ""), 2},
        {"track with a tail", {"--track", "7x"}, Replace(trackRefused, "{text}", "7x"), 2},
        {"track past 32 bits",
         {"--track", "99999999999"},
         Replace(trackRefused, "{text}", "99999999999"),
         2},
        {"every problem at once",
         {"--genre", "Rokc", "--track", "abc", "{missing}"},
         Replace(trackRefused, "{text}", "abc") + Replace(genreRefused, "{text}", "Rokc")
             + missingRefused,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes goodBytes = WithTag(Audio(), BaseTag());
        const std::string good = m_dir.Write("good.mp3", goodBytes);
        const std::string untagged = m_dir.Write("untagged.mp3", Audio());
        const std::string missing = m_dir.File("missing.mp3");
        auto place = [&](std::string text) { return Replace(text, "{missing}", missing); };
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(place(arg));
        args.push_back(good);
        args.push_back(untagged);

        const RunResult run = RunCli(args);

        EXPECT_TRUE(fixtures::ReadFile(good) == goodBytes);
        EXPECT_TRUE(fixtures::ReadFile(untagged) == Audio());
        EXPECT_FALSE(fixtures::FileExists(missing));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, place(c.err) + "quorvane-cli: nothing was written\n");
        EXPECT_EQ(run.status, c.status);
    }
}

TEST_F(CliTest, WrongCommandLinesAreUsageErrorsThatWriteNothing)
{
    const std::string runHelp = "Run with --help for more information.\n";
    const struct {
        const char* name;
        std::vector<std::string> args;  // the tagged file follows where {file} stands
        std::string err;                // empty: any message
    } cases[] = {
        {"no file", {}, "FILE is required\n" + runHelp},
        {"no file to write", {"--title", "X"}, "FILE is required\n" + runHelp},
        {"remove and a field",
         {"--remove", "--title", "X", "{file}"},
         "--remove excludes --title\n" + runHelp},
        {"json and a field",
         {"--json", "--genre", "Pop", "{file}"},
         "--json excludes --genre\n" + runHelp},
        {"json and remove",
         {"--json", "--remove", "{file}"},
         "--json excludes --remove\n" + runHelp},
        {"genre list and a file",
         {"--list-genres", "{file}"},
         "--list-genres excludes FILE\n" + runHelp},
        {"unknown option", {"--bogus", "{file}"}, ""},
        {"option without its value", {"{file}", "--title"}, ""},
    };
    const Bytes bytes = WithTag(Audio(), BaseTag());
    const std::string file = m_dir.Write("song.mp3", bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg == "{file}" ? file : arg);

        const RunResult run = RunCli(args);

        EXPECT_TRUE(fixtures::ReadFile(file) == bytes);
        EXPECT_EQ(run.out, "");
        if (c.err.empty())
            EXPECT_NE(run.err, "");
        else
            EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 2);
    }
}

TEST_F(CliTest, ListGenresPrintsEveryIndexAndName)
{
    const RunResult run = RunCli({"--list-genres"});

    std::istringstream lines(run.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(g_genreCount));
    EXPECT_EQ(got.front(), "  0  Blues");
    EXPECT_EQ(got[17], " 17  Rock");
    EXPECT_EQ(got.back(), "147  SynthPop");
    for (std::int32_t i = 0; i < g_genreCount; ++i) {
        SCOPED_TRACE(i);
        const std::string index = std::to_string(i);
        EXPECT_EQ(got[i].substr(0, 3), std::string(3 - index.size(), ' ') + index);
        EXPECT_EQ(got[i].substr(5), g_genreNames[i]);
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_F(CliTest, VersionAndHelp)
{
    const RunResult version = RunCli({"--version"});
    EXPECT_EQ(version.out, "quorvane-cli " QUORVANE_VERSION "\n");
    EXPECT_EQ(version.status, 0);

    const RunResult help = RunCli({"--help"});
    EXPECT_EQ(help.out.rfind("Shows the MPEG audio frames", 0), 0u);
    for (const char* option :
         {"FILE", "--json", "--title TEXT", "--artist TEXT", "--album TEXT", "--year TEXT",
          "--comment TEXT", "--track NUMBER", "--genre NAME|INDEX|none", "--remove",
          "--list-genres", "--version", "path_bytes"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(help.out.find(option), std::string::npos);
    }
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
}

#ifdef _WIN32
// Windows gives the program its command line in UTF-16 and shows UTF-16 on a console;
// the file layer opens names by their UTF-16 too, whatever the ANSI code page (1252 where
// these tests run, as scripts/test-windows sets it). The paths below are UTF-8, as the
// program and the fixtures hold them; the fixtures make the files by their UTF-16 names.

// Names the ANSI code page cannot hold but one, names Windows would cut, and a path past
// MAX_PATH (260), in the order a folder walk lists them.
struct NamedFile {
    const char* what;
    std::string path;
};

std::vector<NamedFile> UnicodeNames(const fixtures::TempDir& dir, const std::string& folder)
{
    const std::string deep =
        dir.MakeFolder(folder + "/deep/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/"
                       + std::string(60, 'c') + "/" + std::string(60, 'd'));
    return {
        {"accents", dir.File(folder + "/Caf\u00E9 \u00DCn\u00EFcode.mp3")},
        {"folders whose names end in a dot and in a space, which Windows would cut",
         dir.MakeFolder(folder + "/R.E.M./Live ") + "/Drive.mp3"},
        {"a path longer than 260 characters",
         deep + "/\u0414\u043B\u0438\u043D\u043D\u044B\u0439.mp3"},
        {"an emoji", dir.File(folder + "/emoji \U0001F3B5.mp3")},
        {"Cyrillic",
         dir.File(folder + "/\u041A\u0438\u0440\u0438\u043B\u043B\u0438\u0446\u0430.mp3")},
        {"CJK", dir.File(folder + "/\u65E5\u672C\u8A9E.mp3")},
    };
}

std::string Made(const fixtures::TempDir& dir, const std::string& path, const Bytes& bytes)
{
    return dir.Write(path.substr(dir.Path().size() + 1), bytes);
}

// Every name, given as an argument, is shown, written and removed by its own name; the
// report names it in UTF-8, as the tag's text is.
TEST_F(CliTest, EveryNameIsShownWrittenAndRemovedByItsName)
{
    const Bytes tagged = WithTag(Audio(), BaseTag());
    for (const NamedFile& file : UnicodeNames(m_dir, "given")) {
        SCOPED_TRACE(file.what);
        ASSERT_EQ(Made(m_dir, file.path, tagged), file.path);

        const RunResult shown = RunCli({file.path});
        EXPECT_EQ(shown.out, ReportOf(file.path) + kBaseTagSection);
        EXPECT_NE(shown.out.find("File: " + file.path + "\n"), std::string::npos);
        EXPECT_EQ(shown.err, "");
        EXPECT_EQ(shown.status, 0);

        const RunResult written =
            RunCli({"--title", "\u041D\u043E\u0432\u044B\u0439", "--codepage", "1251", file.path});
        TagFields expected = BaseTag();
        expected.title = "\xCD\xEE\xE2\xFB\xE9";  // "Новый" in Windows-1251
        EXPECT_EQ(fixtures::ReadFile(file.path), WithTag(Audio(), expected));
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(written.status, 0);

        const RunResult removed = RunCli({"--remove", file.path});
        EXPECT_EQ(fixtures::ReadFile(file.path), Audio());
        EXPECT_EQ(removed.status, 0);
    }
}

// The folder walk opens every name it lists, and names each in UTF-8 in the report and
// in JSON alike: one encoding for all of the output.
TEST_F(CliTest, AFolderWalkOpensEveryNameItLists)
{
    const Bytes tagged = WithTag(Audio(), BaseTag());
    const std::vector<NamedFile> files = UnicodeNames(m_dir, "music");
    std::string reports;
    std::vector<std::string> listed;
    for (const NamedFile& file : files) {
        Made(m_dir, file.path, tagged);
        // The walk joins a folder and a name with the system's separator.
        std::string path = file.path;
        const std::string folder = m_dir.File("music");
        for (std::size_t i = folder.size(); i < path.size(); ++i)
            path[i] = path[i] == '/' ? '\\' : path[i];
        reports += (reports.empty() ? "" : "\n") + ReportOf(path) + kBaseTagSection;
        listed.push_back(path);
    }

    const RunResult shown = RunCli({m_dir.File("music")});
    EXPECT_EQ(shown.out, reports);
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.status, 0);

    const RunResult json = RunCli({"--json", m_dir.File("music")});
    std::istringstream lines(json.out);
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json object = nlohmann::json::parse(line);
        paths.push_back(object["path"]);
        EXPECT_FALSE(object.contains("path_bytes")) << line;
        EXPECT_EQ(object["opened"], true);
        EXPECT_EQ(object["title"], "Title");
    }
    EXPECT_EQ(paths, listed);
    EXPECT_EQ(json.status, 0);

    const RunResult written = RunCli({"--title", "Walked", m_dir.File("music")});
    EXPECT_EQ(written.status, 0) << written.err;
    TagFields expected = BaseTag();
    expected.title = "Walked";
    for (const NamedFile& file : files)
        EXPECT_EQ(fixtures::ReadFile(file.path), WithTag(Audio(), expected)) << file.what;

    const RunResult removed = RunCli({"--remove", m_dir.File("music")});
    EXPECT_EQ(removed.status, 0) << removed.err;
    for (const NamedFile& file : files)
        EXPECT_EQ(fixtures::ReadFile(file.path), Audio()) << file.what;
}

// A name that holds a lone surrogate, which a Windows name may and UTF-8 may not: "path"
// shows U+FFFD in its place, and "path_bytes" holds its bytes (the three-byte form of the
// surrogate). Every other name is UTF-8 and has no "path_bytes".
TEST_F(CliTest, JsonGivesPathBytesOnlyToANameWithoutUtf8Form)
{
    const std::string accented = m_dir.Write("Caf\u00E9.mp3", Audio());
    const std::string lone = m_dir.File("\xED\xA0\x80.mp3");  // U+D800 alone

    const RunResult run = RunCli({"--json", accented, lone});

    std::istringstream lines(run.out);
    std::string first;
    std::string second;
    std::getline(lines, first);
    std::getline(lines, second);
    const nlohmann::json good = nlohmann::json::parse(first);
    EXPECT_EQ(good["path"], accented);
    EXPECT_FALSE(good.contains("path_bytes"));
    const nlohmann::json odd = nlohmann::json::parse(second);
    // A replacement character for each of the three bytes, as JSON's writer gives them.
    EXPECT_EQ(odd["path"], m_dir.Path() + "/\uFFFD\uFFFD\uFFFD.mp3");
    std::string hex;
    for (const char c : lone) {
        static constexpr char kHex[] = "0123456789abcdef";
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    EXPECT_EQ(odd["path_bytes"], hex);
    EXPECT_EQ(odd["opened"], false);
    EXPECT_EQ(run.status, 1);
}

// The undo log opens by its UTF-16 name as the files do: a log named in another script
// is written, and an undo from it puts the file back.
TEST_F(CliTest, AnUndoLogOfAnyNameIsWrittenAndUndone)
{
    const Bytes bytes = WithTag(Audio(), BaseTag());
    const std::string file = m_dir.Write("\u65E5\u672C.mp3", bytes);
    const std::string log = m_dir.File("\u65E5\u672C \u0416\u0443\u0440\u043D\u0430\u043B.log");

    const RunResult written = RunCli({"--title", "X", "--undo-log", log, file});

    EXPECT_EQ(written.err, "");
    EXPECT_EQ(written.status, 0);
    EXPECT_NE(fixtures::ReadFile(file), bytes);
    EXPECT_TRUE(fixtures::FileExists(log));

    const RunResult undone = RunCli({"--undo", log});

    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(fixtures::ReadFile(file), bytes);
}

// Runs the binary with its standard output and error on a console, as from a console
// window: what the console shows, as UTF-8 rows.
RunResult RunCliOnConsole(const std::vector<std::string>& args)
{
    fixtures::ProgramRun run;
    run.argv = {QUORVANE_CLI_PATH};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.out = fixtures::Stream::Terminal;
    run.err = fixtures::Stream::Terminal;
    return fixtures::RunProgram(run);
}

std::string WithoutBlanksAtLineEnds(std::string text)
{
    return Replace(text, " \n", "\n");
}

// A pipe gets the program's UTF-8; a console shows its characters: the names and the
// tag's text each as what it is.
TEST_F(CliTest, AConsoleShowsNamesAndTagTextAsTheirCharacters)
{
    const std::string path =
        m_dir.Write("\u041A\u0438\u0440 \u65E5 \U0001F3B5.mp3", WithTag(Audio(), BaseTag()));

    const RunResult shown = RunCliOnConsole({path});

    EXPECT_EQ(shown.terminal, WithoutBlanksAtLineEnds(ReportOf(path) + kBaseTagSection));
    EXPECT_EQ(shown.status, 0);

    const RunResult refused = RunCliOnConsole({"--artist", "\u65E5\u672C", path});

    EXPECT_EQ(refused.terminal,
              "quorvane-cli: --artist: \"\u65E5\u672C\" holds characters code page 1252"
              " cannot hold, such as \"\u65E5\" (--codepage chooses another)\n"
              "quorvane-cli: nothing was written\n");
    EXPECT_EQ(refused.status, 2);
}
#endif

}  // namespace
