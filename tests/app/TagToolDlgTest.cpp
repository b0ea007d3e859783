// The main dialog driven as a person drives it: typing into the path box key by key,
// clicking its buttons, answering its message boxes and file dialog through the seam.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Controls.h"
#include "DialogHarness.h"
#include "Fixtures.h"
#include "Genres.h"
#include "InfoReport.h"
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
    CountingFileSystem files;
    main.dlg.UseFileSystem(files);
    if (GetParam().pathAlreadyTyped)
        main.TypeInto(IDC_FILE_PATH, path);
    files.analyses.clear();

    prompts.chosenFiles.push_back(path);
    main.Click(IDC_BROWSE);

    EXPECT_EQ(files.analyses[path], 1);
    EXPECT_EQ(files.analyses.size(), 1u);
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

TEST_F(TagToolDlgTest, RemoveWithAnEmptyPathShowsOnlyTheEmptyErrorLine)
{
    main.Click(IDC_REMOVE_TAG);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kRemoveQuestion);
    EXPECT_EQ(main.InfoText(), ErrorLine(""));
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

TEST_F(TagToolDlgTest, TrackBoxWithoutAnIntegerKeepsOkFromClosing)
{
    for (const char* text : {"", "x", "7a", "4294967296"}) {
        SCOPED_TRACE(text);
        prompts.messages.clear();
        main.Retype(IDC_TRACK, text);
        main.Click(IDOK);
        EXPECT_TRUE(main.dlg.IsWindowVisible());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, kAskInteger);
    }
    main.Retype(IDC_TRACK, " -12 ");
    main.Click(IDOK);
    EXPECT_FALSE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.dlg.GetResult(), IDOK);
    EXPECT_EQ(main.dlg.m_nTrack, -12);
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
    // On Win32 the edits are the system's own, in the active code page, and typed
    // characters arrive as its bytes.
    QUORVANE_QT_ONLY();
    // "Café €", then Ω, which has no byte in the code page.
    main.TypeInto(IDC_TITLE, "Caf\xC3\xA9 \xE2\x82\xAC\xCE\xA9");
    EXPECT_EQ(main.Text(IDC_TITLE), "Caf\xC3\xA9 \xE2\x82\xAC");
    ASSERT_TRUE(main.dlg.UpdateData(TRUE));
    EXPECT_EQ(main.dlg.m_strTitle, "Caf\xE9 \x80");
}

TEST_F(TagToolDlgTest, TypedCodePageBytesReachTheMembersUnconverted)
{
    // The "A" functions throughout: what a person types arrives as bytes of the active
    // code page, and the members hold those bytes.
    QUORVANE_WIN32_ONLY();
#ifdef _WIN32
    if (win32test::ActiveCodePage() != 1252)
        GTEST_SKIP() << "the active code page is " << win32test::ActiveCodePage();
    main.TypeInto(IDC_TITLE, "Caf\xE9 \x80");
    EXPECT_EQ(main.Text(IDC_TITLE), "Caf\xE9 \x80");
    ASSERT_TRUE(main.dlg.UpdateData(TRUE));
    EXPECT_EQ(main.dlg.m_strTitle, "Caf\xE9 \x80");
#endif
}

TEST_F(TagToolDlgTest, EscAndTheCloseBoxCloseAtOnceWithoutAnExchange)
{
    struct CloseCase {
        const char* name;
        void (*close)(HWND window);
    };
    const CloseCase cases[] = {
        {"Esc", [](HWND window) { PressKeyIn(window, Key::Escape); }},
        {"close box", ClickCloseBox},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog other;
        other.Retype(IDC_TRACK, "not a number");
        c.close(other.Window());
        ProcessPendingEvents();
        EXPECT_FALSE(other.dlg.IsWindowVisible());
        EXPECT_EQ(other.dlg.GetResult(), IDCANCEL);
    }
    EXPECT_TRUE(prompts.messages.empty());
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

TEST(DroppedFilesTest, DragQueryFileGivesTheCountTheLengthsAndTheNamesAsBytes)
{
    const std::vector<std::string> files = {"C:\\music\\caf\xE9.mp3", "D:\\b.mp3"};
    HDROP drop = win32test::MakeDrop(files);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), files[0].size());
    char name[64] = {};
    EXPECT_EQ(DragQueryFile(drop, 0, name, sizeof(name)), files[0].size());
    EXPECT_EQ(std::string(name), files[0]);
    // A buffer too small takes what fits and a terminating zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(DragQueryFile(drop, 1, small, sizeof(small)), 3u);
    EXPECT_EQ(std::string(small), "D:\\");
    DragFinish(drop);
}

}  // namespace
#endif
