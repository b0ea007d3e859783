// SPDX-License-Identifier: MIT
// The main dialog driven as a person drives it: typing into the path box key by key,
// clicking its buttons, answering its message boxes and file dialog through the seam.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Controls.h"
#include "DialogHarness.h"
#include "Fixtures.h"
#include "Genres.h"
#include "InfoReport.h"
#include "NativeFileSystem.h"
#include "RecordingFileSystem.h"
#include "Resource.h"
#include "WinApp.h"

#ifdef _WIN32
#include "Win32Host.h"
#include "Win32Input.h"
#else
#include <QTest>
#endif

using namespace apptest;
using fixtures::Bytes;
using fixtures::TagFields;

namespace {

constexpr const char* kWriteError = "*Error* while writing the ID3... oops :(";
constexpr const char* kRemoveQuestion = "Are you sure you want to permanently delete the ID3v1??";
constexpr const char* kAskInteger = "Please enter an integer.";

class TagToolDlgTest : public ::testing::Test {
protected:
    FakePrompts prompts;
    PromptsScope scope{prompts};
    fixtures::TempDir dir;
    MainDialog main;

    std::string Caption() const { return AfxGetApp()->GetAppName(); }

    std::string WriteTagged(const std::string& name, const TagFields& tag, int frames = 20)
    {
        return dir.Write(name, AudioFile(frames, &tag));
    }
};

TEST_F(TagToolDlgTest, StartsWithTheHintAndAnEmptyForm)
{
    EXPECT_EQ(main.InfoText(), "Open an MP3 file to see its information.");
    EXPECT_EQ(main.Text(IDC_FILE_PATH), "");
    EXPECT_EQ(main.Text(IDC_TRACK), "0");
    ASSERT_EQ(main.GenreCount(), 1 + g_genreCount);
    EXPECT_EQ(main.GenreText(0), "");
    EXPECT_EQ(main.GenreText(1), "Blues");
    EXPECT_EQ(main.GenreText(g_genreCount), "SynthPop");
    EXPECT_EQ(main.GenreIndex(), -1);
    EXPECT_EQ(WindowCaption(main.Window()), "Quorvane");
    // The dialog manager puts the focus on the first tab stop.
    EXPECT_EQ(main.FocusedId(), IDC_FILE_PATH);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(TagToolDlgTest, TypingAPathAnalysesAfterEveryKeystroke)
{
    TagFields tag;
    tag.title = "Tone";
    const std::string path = WriteTagged("a.mp3", tag);

    for (std::size_t n = 1; n <= path.size(); ++n) {
        const std::string typed = path.substr(0, n);
        SCOPED_TRACE(typed);
        main.TypeInto(IDC_FILE_PATH, path.substr(n - 1, 1));
        ASSERT_EQ(main.Text(IDC_FILE_PATH), typed);
        if (n < path.size()) {
            // A directory or a name that does not exist: the error line, fields cleared.
            EXPECT_EQ(main.InfoText(), ErrorLine(typed));
            EXPECT_EQ(main.Text(IDC_TITLE), "");
            EXPECT_EQ(main.Text(IDC_TRACK), "0");
            EXPECT_EQ(main.GenreIndex(), -1);
        }
    }
    EXPECT_EQ(main.InfoText(), ReportFor(path));
    EXPECT_EQ(main.Text(IDC_TITLE), "Tone");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(TagToolDlgTest, PathSetByTheProgramIsAnalysedLikeTypedText)
{
    TagFields tag;
    tag.title = "Set";
    const std::string path = WriteTagged("set.mp3", tag);
    main.dlg.SetDlgItemText(IDC_FILE_PATH, path);
    EXPECT_EQ(main.dlg.GetDlgItemText(IDC_FILE_PATH), path);
    EXPECT_EQ(main.InfoText(), ReportFor(path));
    EXPECT_EQ(main.dlg.GetDlgItemText(IDC_TITLE), "Set");
}

TEST_F(TagToolDlgTest, InfoBoxGivesBackTheReportBytes)
{
    TagFields tag;
    tag.title = "Lines";
    const std::string path = WriteTagged("lines.mp3", tag);
    main.TypeInto(IDC_FILE_PATH, path);
    ASSERT_TRUE(main.dlg.UpdateData(TRUE));
    EXPECT_EQ(main.dlg.m_strInfo, ReportFor(path));
#ifndef _WIN32
    // Shown as lines, not as carriage returns (a Win32 edit takes CR LF as its line end).
    EXPECT_EQ(main.Info()->document()->blockCount(), 14 + 1);
#endif
}

struct BrowseCase {
    const char* name;
    bool pathAlreadyTyped;
};

void PrintTo(const BrowseCase& c, std::ostream* out)
{
    *out << c.name;
}

class BrowseTest : public TagToolDlgTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowseTest, AnalysesTheChosenFileExactlyOnce)
{
    TagFields tag;
    tag.title = "Chosen";
    tag.track = 4;
    const std::string path = WriteTagged("chosen.mp3", tag);
    NativeFileSystem real;
    fixtures::RecordingFileSystem files(real);
    main.dlg.UseFileSystem(files);
    if (GetParam().pathAlreadyTyped)
        main.TypeInto(IDC_FILE_PATH, path);
    files.openedPaths.clear();

    prompts.chosenFiles.push_back(path);
    main.Click(IDC_BROWSE);

    EXPECT_EQ(files.openedPaths, std::vector<std::string>{path});  // analysed once
    EXPECT_EQ(main.Text(IDC_FILE_PATH), path);
    EXPECT_EQ(main.Text(IDC_TITLE), "Chosen");
    EXPECT_EQ(main.Text(IDC_TRACK), "4");
    EXPECT_EQ(main.InfoText(), ReportFor(path));
}

INSTANTIATE_TEST_SUITE_P(Paths, BrowseTest,
                         ::testing::Values(BrowseCase{"NewPath", false},
                                           BrowseCase{"SamePath", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TagToolDlgTest, BrowseAsksForMp3FilesFirstAndAcceptsAnyName)
{
    main.Click(IDC_BROWSE);
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    const FileDialogRequest& request = prompts.fileRequests[0];
    EXPECT_TRUE(request.openFileDialog);
    EXPECT_EQ(request.defaultExt, "mp3");
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY);  // no must-exist check
    EXPECT_EQ(request.filter, "MP3's (*.mp3)|*.mp3|All Files (*.*)|*.*||");
}

TEST(FileDialogFilterTest, TakesTheFormOfEachWindowSystemsDialog)
{
    const std::vector<FileFilter> filters =
        ReadFileFilter("MP3's (*.mp3)|*.mp3|All Files (*.*)|*.*;*.mp2||");
#ifdef _WIN32
    // NUL-separated pairs, the list ended by a second NUL.
    static constexpr char kExpected[] = "MP3's (*.mp3)\0*.mp3\0All Files (*.*)\0*.*;*.mp2\0\0";
    EXPECT_EQ(AfxToOpenFileNameFilter(filters), std::string(kExpected, sizeof(kExpected) - 1));
#else
    // The description as written, which Qt shows, then what it matches: "*.*" only names
    // with a dot to Qt, so every file is "*".
    EXPECT_EQ(AfxToNameFilters(filters),
              (QStringList{"MP3's (*.mp3) (*.mp3)", "All Files (*.*) (* *.mp2)"}));
#endif
}

TEST_F(TagToolDlgTest, CancelledBrowseChangesNothing)
{
    const std::vector<std::string> before = main.Snapshot();
    main.Click(IDC_BROWSE);
    EXPECT_EQ(main.Snapshot(), before);
}

TEST_F(TagToolDlgTest, BrowsingToAMissingFileShowsItsErrorLine)
{
    const std::string missing = dir.File("not-there.mp3");
    prompts.chosenFiles.push_back(missing);
    main.Click(IDC_BROWSE);
    EXPECT_EQ(main.InfoText(), ErrorLine(missing));
    EXPECT_FALSE(fixtures::FileExists(missing));
}

TEST_F(TagToolDlgTest, SavingAppendsATagThenReplacesItInPlace)
{
    const Bytes audio = AudioFile(10);
    const std::string path = dir.Write("plain.mp3", audio);
    main.TypeInto(IDC_FILE_PATH, path);
    main.Retype(IDC_TITLE, "First");
    main.Retype(IDC_TRACK, "9");

    main.Click(IDC_SAVE_TAG);
    Bytes bytes = fixtures::ReadFile(path);
    ASSERT_EQ(bytes.size(), audio.size() + 128);
    EXPECT_EQ(std::string(bytes.end() - 125, bytes.end() - 95).c_str(), std::string("First"));
    EXPECT_EQ(bytes[bytes.size() - 2], 9);
    EXPECT_EQ(main.Text(IDC_TITLE), "First");
    EXPECT_EQ(main.InfoText(), ReportFor(path));

    main.Retype(IDC_TITLE, "Second");
    main.Click(IDC_SAVE_TAG);
    bytes = fixtures::ReadFile(path);
    EXPECT_EQ(bytes.size(), audio.size() + 128);
    EXPECT_EQ(main.Text(IDC_TITLE), "Second");
    EXPECT_TRUE(prompts.messages.empty());
}

struct GenreCase {
    int genre;
    int item;
    const char* shown;
};

TEST_F(TagToolDlgTest, GenreSelectsItsItemAndUnknownGenresTheEmptyOne)
{
    const GenreCase cases[] = {
        {0, 1, "Blues"},
        {147, 148, "SynthPop"},
        {148, 0, ""},
        {255, 0, ""},
    };
    for (const GenreCase& c : cases) {
        SCOPED_TRACE(c.genre);
        TagFields tag;
        tag.genre = c.genre;
        const std::string path = WriteTagged("genre" + std::to_string(c.genre) + ".mp3", tag);
        main.Retype(IDC_FILE_PATH, path);
        EXPECT_EQ(main.GenreIndex(), c.item);
        EXPECT_EQ(main.GenreShown(), c.shown);
    }
}

TEST_F(TagToolDlgTest, SavingWithTheEmptyGenreItemWrites255)
{
    TagFields tag;
    tag.genre = 17;
    const std::string path = WriteTagged("rock.mp3", tag);
    main.TypeInto(IDC_FILE_PATH, path);
    ASSERT_EQ(main.GenreShown(), "Rock");

    main.ChooseGenre(0);
    main.Click(IDC_SAVE_TAG);
    EXPECT_EQ(fixtures::ReadFile(path).back(), 255);
    EXPECT_EQ(main.GenreIndex(), 0);
}

TEST_F(TagToolDlgTest, CancellingTheRemovalLeavesFileAndDialogAsTheyWere)
{
    TagFields tag;
    tag.title = "Keep";
    const std::string path = WriteTagged("keep.mp3", tag);
    main.TypeInto(IDC_FILE_PATH, path);
    main.Retype(IDC_ARTIST, "edited, not saved");
    const Bytes before = fixtures::ReadFile(path);
    const std::vector<std::string> shown = main.Snapshot();

    prompts.answers.push_back(IDCANCEL);
    main.Click(IDC_REMOVE_TAG);

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kRemoveQuestion);
    EXPECT_EQ(prompts.messages[0].caption, Caption());
    EXPECT_EQ(prompts.messages[0].type, MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(fixtures::ReadFile(path), before);
    EXPECT_EQ(main.Snapshot(), shown);
}

TEST_F(TagToolDlgTest, ConfirmedRemovalCutsTheTagAndShowsTheFileWithoutIt)
{
    TagFields tag;
    tag.title = "Gone";
    const std::string path = WriteTagged("gone.mp3", tag, 5);
    main.TypeInto(IDC_FILE_PATH, path);

    main.Click(IDC_REMOVE_TAG);

    EXPECT_EQ(fixtures::ReadFile(path), AudioFile(5));
    EXPECT_EQ(main.Text(IDC_TITLE), "");
    EXPECT_EQ(main.InfoText(), ReportFor(path));
}

TEST_F(TagToolDlgTest, ChangingThePathDiscardsAnEditedField)
{
    TagFields tag;
    tag.title = "On disk";
    const std::string path = WriteTagged("disk.mp3", tag);
    main.TypeInto(IDC_FILE_PATH, path);
    main.Retype(IDC_TITLE, "typed");

    main.TypeInto(IDC_FILE_PATH, "x");
    main.Press(IDC_FILE_PATH, Key::Backspace);

    EXPECT_EQ(main.Text(IDC_FILE_PATH), path);
    EXPECT_EQ(main.Text(IDC_TITLE), "On disk");
}

TEST_F(TagToolDlgTest, SaveWithAnEmptyPathWarnsThenShowsTheEmptyErrorLine)
{
    main.Click(IDC_SAVE_TAG);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kWriteError);
    EXPECT_EQ(prompts.messages[0].caption, Caption());
    EXPECT_EQ(prompts.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(main.InfoText(), ErrorLine(""));
}

TEST_F(TagToolDlgTest, RemoveWithAnEmptyPathWarnsThenShowsTheEmptyErrorLine)
{
    main.Click(IDC_REMOVE_TAG);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, kRemoveQuestion);
    EXPECT_EQ(prompts.messages[1].text, kWriteError);
    EXPECT_EQ(prompts.messages[1].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(main.InfoText(), ErrorLine(""));
}

// A path that names no file, a typing error beside a file that exists: Save and Remove
// write nothing there and say so, and the file beside it is untouched.
TEST_F(TagToolDlgTest, SaveAndRemoveOnAPathThatNamesNoFileWriteNothingAndWarn)
{
    struct Case {
        const char* name;
        int button;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Save", IDC_SAVE_TAG, {kWriteError}},
        {"Remove", IDC_REMOVE_TAG, {kRemoveQuestion, kWriteError}},
    };
    TagFields tag;
    tag.title = "Beside";
    const std::string existing = WriteTagged("edit1.mp3", tag);
    const Bytes before = fixtures::ReadFile(existing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        const std::string typo = existing.substr(0, existing.size() - 1);  // "edit1.mp"
        main.Retype(IDC_FILE_PATH, typo);
        main.Retype(IDC_TITLE, "typed");

        main.Click(c.button);

        std::vector<std::string> shown;
        for (const MessageRecord& m : prompts.messages)
            shown.push_back(m.text);
        EXPECT_EQ(shown, c.messages);
        EXPECT_FALSE(fixtures::FileExists(typo));
        EXPECT_EQ(fixtures::ReadFile(existing), before);
        EXPECT_EQ(main.InfoText(), ErrorLine(typo));
    }
}

// A real file the system will not let anybody write: a failed save warns and keeps what
// the user typed, while the report shows the file as it is; a failed removal warns too.
TEST_F(TagToolDlgTest, SaveAndRemoveOnAFileThatCannotBeWrittenWarnAndKeepTheTypedFields)
{
    TagFields tag;
    tag.title = "On disk";
    tag.track = 3;
    tag.genre = 17;
    const Bytes bytes = AudioFile(20, &tag);
    std::string skipped;
    int tried = 0;
    for (const Unwritable how : kUnwritableWays) {
        SCOPED_TRACE(NameOf(how));
        const UnwritableFile file(dir, bytes, how);
        if (!file.WhyNot().empty()) {
            skipped += std::string(" ") + NameOf(how) + ": " + file.WhyNot() + ";";
            continue;
        }
        ++tried;
        main.Retype(IDC_FILE_PATH, file.Path());
        ASSERT_EQ(main.Text(IDC_TITLE), "On disk");

        prompts.messages.clear();
        main.Retype(IDC_TITLE, "Typed title");
        main.Retype(IDC_TRACK, "9");
        main.ChooseGenre(1);
        main.Click(IDC_SAVE_TAG);

        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, kWriteError);
        EXPECT_EQ(prompts.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(main.Text(IDC_TITLE), "Typed title");
        EXPECT_EQ(main.Text(IDC_TRACK), "9");
        EXPECT_EQ(main.GenreShown(), "Blues");
        EXPECT_EQ(main.InfoText(), ReportFor(file.Path()));
        EXPECT_EQ(fixtures::ReadFile(file.Path()), bytes);

        prompts.messages.clear();
        main.Click(IDC_REMOVE_TAG);

        ASSERT_EQ(prompts.messages.size(), 2u);
        EXPECT_EQ(prompts.messages[0].text, kRemoveQuestion);
        EXPECT_EQ(prompts.messages[1].text, kWriteError);
        EXPECT_EQ(main.Text(IDC_TITLE), "On disk");  // the refresh shows the tag is there
        EXPECT_EQ(fixtures::ReadFile(file.Path()), bytes);
    }
    if (tried == 0)
        GTEST_SKIP() << "no file that cannot be written can be made here:" << skipped;
}

TEST_F(TagToolDlgTest, EmptiedTrackBoxStopsSaveAndAsksForAnInteger)
{
    TagFields tag;
    tag.title = "Untouched";
    tag.track = 3;
    const std::string path = WriteTagged("track.mp3", tag);
    main.TypeInto(IDC_FILE_PATH, path);
    const Bytes before = fixtures::ReadFile(path);
    main.Retype(IDC_TITLE, "would be saved");
    main.Retype(IDC_TRACK, "");

    main.Click(IDC_SAVE_TAG);

    EXPECT_EQ(fixtures::ReadFile(path), before);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kAskInteger);
    EXPECT_EQ(prompts.messages[0].caption, Caption());
    EXPECT_EQ(main.FocusedId(), IDC_TRACK);
    EXPECT_EQ(main.Text(IDC_TITLE), "would be saved");
}

// The track box takes digits of a number the tag holds, 0 to 255, and nothing else; a
// box left empty holds no integer, and OK asks for one and stays.
TEST_F(TagToolDlgTest, TrackBoxTakesDigitsOnlyAndOkAsksWhileItIsEmpty)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"x", ""},      {"7a", "7"},   {" 12 ", "12"},       {"-12", "12"},   {"+3", "3"},
        {"255", "255"}, {"256", "25"}, {"4294967296", "42"}, {"0255", "025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        main.Retype(IDC_TRACK, "");
        main.TypeInto(IDC_TRACK, c.typed);
        EXPECT_EQ(main.Text(IDC_TRACK), c.kept);
    }
    prompts.messages.clear();
    main.Retype(IDC_TRACK, "");
    main.Click(IDOK);
    EXPECT_TRUE(main.dlg.IsWindowVisible());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kAskInteger);
    // A number other than the 0 shown is an edit: the question, then No closes.
    prompts.messages.clear();
    prompts.answers.push_back(IDNO);
    main.Retype(IDC_TRACK, "12");
    main.Click(IDOK);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_FALSE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.dlg.GetResult(), IDOK);
    EXPECT_EQ(main.dlg.m_nTrack, 12);
}

TEST_F(TagToolDlgTest, BrowseWhileTheTrackBoxHoldsNoIntegerPutsTheNumberBackAndAnalyses)
{
    TagFields first;
    first.track = 7;
    main.TypeInto(IDC_FILE_PATH, WriteTagged("seven.mp3", first));
    main.Retype(IDC_TRACK, "");
    TagFields second;
    second.title = "Second";
    const std::string path = WriteTagged("second.mp3", second);

    prompts.chosenFiles.push_back(path);
    main.Click(IDC_BROWSE);

    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(main.Text(IDC_TRACK), "0");
    EXPECT_EQ(main.Text(IDC_TITLE), "Second");
    EXPECT_EQ(main.InfoText(), ReportFor(path));
}

TEST_F(TagToolDlgTest, EveryByteValueOfATagIsSavedBackUnchanged)
{
    // Three tags share the byte values 1-255 among their 124 text bytes each.
    for (int first = 1; first <= 255; first += 124) {
        SCOPED_TRACE(first);
        std::string bytes;
        for (int b = first; b < first + 124; ++b)
            bytes += static_cast<char>(b <= 255 ? b : 'a' + b % 26);
        TagFields tag;
        tag.title = bytes.substr(0, 30);
        tag.artist = bytes.substr(30, 30);
        tag.album = bytes.substr(60, 30);
        tag.year = bytes.substr(90, 4);
        tag.comment = bytes.substr(94, 30);
        tag.genre = 80;
        const std::string path = WriteTagged("bytes" + std::to_string(first) + ".mp3", tag);
        const Bytes before = fixtures::ReadFile(path);
        main.Retype(IDC_FILE_PATH, path);

        main.Click(IDC_SAVE_TAG);

        EXPECT_EQ(fixtures::ReadFile(path), before);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(TagToolDlgTest, TagEditsTakeOnlyCharactersOfTheCodePage)
{
    // "Café €", then Ω, which has no byte in the code page: typed characters are text
    // on every window system, and the members hold their bytes.
    main.TypeInto(IDC_TITLE, "Caf\xC3\xA9 \xE2\x82\xAC\xCE\xA9");
    EXPECT_EQ(main.Text(IDC_TITLE), "Caf\xC3\xA9 \xE2\x82\xAC");
    ASSERT_TRUE(main.dlg.UpdateData(TRUE));
    EXPECT_EQ(main.dlg.m_strTitle, "Caf\xE9 \x80");
}

// Every way of closing the dialog, as a person closes it.
struct CloseWay {
    const char* name;
    void (*close)(MainDialog& main);
    int result;
};

const CloseWay kCloseWays[] = {
    {"OK", [](MainDialog& m) { m.Click(IDOK); }, IDOK},
    {"Return in the title box", [](MainDialog& m) { m.Press(IDC_TITLE, Key::Return); }, IDOK},
    {"Esc", [](MainDialog& m) { PressKeyIn(m.Window(), Key::Escape); }, IDCANCEL},
    {"close box", [](MainDialog& m) { ClickCloseBox(m.Window()); }, IDCANCEL},
};

void CloseAs(MainDialog& main, const CloseWay& way)
{
    way.close(main);
    ProcessPendingEvents();
}

std::string SaveQuestion(const std::string& path)
{
    return "Save the changes to the tag of " + path + "?";
}

// With the fields as the file holds them, every way closes at once; Esc and the close box
// make no exchange (a track box without a number is not asked about).
TEST_F(TagToolDlgTest, WithNothingEditedEveryWayClosesAtOnce)
{
    TagFields tag;
    tag.title = "As on disk";
    tag.track = 4;
    tag.genre = 200;  // past the list: shown, and compared, as no genre
    const std::string path = WriteTagged("unedited.mp3", tag);
    for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        MainDialog other;
        other.TypeInto(IDC_FILE_PATH, path);
        CloseAs(other, way);
        EXPECT_FALSE(other.dlg.IsWindowVisible());
        EXPECT_EQ(other.dlg.GetResult(), way.result);
    }
    // After a save, the fields are the file's again.
    MainDialog saved;
    saved.TypeInto(IDC_FILE_PATH, path);
    saved.Retype(IDC_TITLE, "Saved first");
    saved.Click(IDC_SAVE_TAG);
    CloseAs(saved, kCloseWays[2]);
    EXPECT_FALSE(saved.dlg.IsWindowVisible());
    EXPECT_TRUE(prompts.messages.empty());
}

// Edited fields: every way asks first. Cancel keeps the dialog and the edit, No closes
// without writing, Yes saves and closes.
TEST_F(TagToolDlgTest, WithAnEditEveryWayAsksAndTheAnswerDecides)
{
    struct Answer {
        int answer;
        bool closes;
        bool saves;
    };
    const Answer answers[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
    TagFields tag;
    tag.title = "Before";
    for (const CloseWay& way : kCloseWays) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(way.name) + ", answered " + std::to_string(a.answer));
            const std::string path = WriteTagged("edited.mp3", tag);
            const Bytes before = fixtures::ReadFile(path);
            MainDialog other;
            other.TypeInto(IDC_FILE_PATH, path);
            other.Retype(IDC_TITLE, "After");
            prompts.messages.clear();
            prompts.answers = {a.answer};

            CloseAs(other, way);

            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, SaveQuestion(path));
            EXPECT_EQ(prompts.messages[0].caption, Caption());
            EXPECT_EQ(prompts.messages[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
            EXPECT_EQ(other.dlg.IsWindowVisible(), !a.closes);
            if (a.closes) {
                EXPECT_EQ(other.dlg.GetResult(), way.result);
            } else {
                EXPECT_EQ(other.Text(IDC_TITLE), "After");
            }
            tag.title = "After";
            EXPECT_EQ(fixtures::ReadFile(path) == AudioFile(20, &tag), a.saves);
            EXPECT_EQ(fixtures::ReadFile(path) == before, !a.saves);
            tag.title = "Before";
        }
    }
}

// Yes closes only once the save has succeeded: a path that names no file is not made,
// the warning shows, and the dialog stays with the edit.
TEST_F(TagToolDlgTest, YesToTheQuestionKeepsTheDialogOpenWhenTheSaveFails)
{
    const std::string missing = dir.File("edit1.mp");
    main.TypeInto(IDC_FILE_PATH, missing);
    main.Retype(IDC_TITLE, "typed");
    prompts.answers = {IDYES};

    CloseAs(main, kCloseWays[0]);

    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, SaveQuestion(missing));
    EXPECT_EQ(prompts.messages[1].text, kWriteError);
    EXPECT_TRUE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.Text(IDC_TITLE), "typed");
    EXPECT_FALSE(fixtures::FileExists(missing));
}

// A track box without a number: OK asks for the number and stays, as before; Esc and the
// close box take it for an edit and ask, Yes then asks for the number and stays, No
// closes.
TEST_F(TagToolDlgTest, TrackBoxWithoutANumberIsAnEditToEscAndTheCloseBox)
{
    struct Case {
        const char* name;
        const CloseWay& way;
        int answer;  // 0: no question
        std::vector<std::string> messages;
        bool closes;
    };
    const std::string question = SaveQuestion("");
    const Case cases[] = {
        {"OK", kCloseWays[0], 0, {kAskInteger}, false},
        {"Esc, Yes", kCloseWays[2], IDYES, {question, kAskInteger}, false},
        {"Esc, No", kCloseWays[2], IDNO, {question}, true},
        {"close box, Cancel", kCloseWays[3], IDCANCEL, {question}, false},
        {"close box, No", kCloseWays[3], IDNO, {question}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog other;
        other.Retype(IDC_TRACK, "");
        prompts.messages.clear();
        prompts.answers.clear();
        if (c.answer != 0)
            prompts.answers.push_back(c.answer);

        CloseAs(other, c.way);

        std::vector<std::string> shown;
        for (const MessageRecord& m : prompts.messages)
            shown.push_back(m.text);
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(other.dlg.IsWindowVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(other.dlg.GetResult(), IDCANCEL);
        }
    }
}

TEST_F(TagToolDlgTest, EnterInTheInfoBoxKeepsTheDialogOpen)
{
    main.Press(IDC_INFO, Key::Return);
#ifndef _WIN32
    // Qt tells the keypad's Enter apart; Windows gives both the same key code.
    QTest::keyClick(main.Info(), Qt::Key_Enter);
#endif
    EXPECT_TRUE(main.dlg.IsWindowVisible());

    // Elsewhere Enter presses the default button, OK.
    main.Press(IDC_TITLE, Key::Return);
    EXPECT_FALSE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.dlg.GetResult(), IDOK);
}

TEST(TagToolDlgModalTest, DoModalRunsUntilOkAndReturnsIt)
{
    CTagToolDlg dlg;
    ModalWatcher watcher(ClickOk);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].caption, "Quorvane");
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST(TagToolDlgModalTest, AnAnswerThatLeavesTheDialogOpenFailsTheTestInsteadOfHangingIt)
{
    // The watcher ends a modal dialog that its answer did not close; here the answer
    // does nothing, so the test must see the watcher's failure, and return.
    CTagToolDlg dlg;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        ModalWatcher watcher([](HWND) {});
        dlg.DoModal();
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(
        std::string(failures.GetTestPartResult(0).message()).find("stayed open after its answer"),
        std::string::npos);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

}  // namespace

#ifdef _WIN32
namespace {

// The system's own file dialog (no prompts replaced) gives back the name chosen in it
// whole: in another script than the ANSI code page holds, and past MAX_PATH.
TEST(SystemFileDialogTest, GivesBackTheNameChosenWhole)
{
    fixtures::TempDir dir;
    const std::string deep = dir.MakeFolder(std::string(90, 'a') + "/" + std::string(90, 'b'));
    const std::vector<std::string> paths = {
        dir.Write("\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0 "
                  "\xE6\x97\xA5.mp3",
                  AudioFile(3)),
        dir.Write(deep.substr(dir.Path().size() + 1) + "/\xF0\x9F\x8E\xB5 long.mp3", AudioFile(3)),
    };
    for (std::string path : paths) {
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        SCOPED_TRACE(path);
        win32test::FileDialogAnswer answer(path);
        FileDialogRequest request;
        request.defaultExt = "mp3";
        request.flags = OFN_HIDEREADONLY;
        request.filter = "MP3's (*.mp3)|*.mp3|All Files (*.*)|*.*||";
        std::string chosen;
        EXPECT_TRUE(AfxSystemPrompts().ChooseFile(nullptr, request, chosen));
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(chosen, path);
    }
}

TEST(DroppedFilesTest, DragQueryFileGivesTheCountTheLengthsAndTheNamesAsBytes)
{
    // The shell's wide names, as UTF-8: "café", then "Кириллица".
    const std::vector<std::string> files = {
        "C:\\music\\caf\xC3\xA9.mp3",
        "D:\\\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0.mp3"};
    HDROP drop = win32test::MakeDrop(files);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), files[0].size());
    char name[64] = {};
    EXPECT_EQ(DragQueryFile(drop, 0, name, sizeof(name)), files[0].size());
    EXPECT_EQ(std::string(name), files[0]);
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), files[1].size());
    // A buffer too small takes what fits and a terminating zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(DragQueryFile(drop, 1, small, sizeof(small)), 3u);
    EXPECT_EQ(std::string(small), "D:\\");
    DragFinish(drop);
}

}  // namespace
#endif
