// SPDX-License-Identifier: MIT
// What surrounds the main dialog: the system menu and its About command, the About box,
// the window icons and the minimized dialog's icon, the help command, and the
// application object that runs the dialog and ends with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>

#ifndef _WIN32
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include "QtHost.h"
#else
#include "Win32Input.h"
#endif

#include <fstream>

#include "DialogHarness.h"
#include "Fixtures.h"
#include "Resource.h"
#include "Resources.h"
#include "TagToolApp.h"
#include "WinApp.h"

using namespace apptest;

namespace {

#ifndef _WIN32
std::vector<std::string> MenuTexts(const QMenu* menu)
{
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

// A right click as the window system reports it: a context-menu request to the widget
// under the pointer, passed on to its parents while none takes it. (Qt Test's mouse
// clicks go straight to the widget, without that request.)
void RightClick(QWidget* window, QPoint pos)
{
    QWidget* target = window->childAt(pos);
    if (target == nullptr)
        target = window;
    QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFrom(window, pos),
                            window->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
}

// Keys reach a window's shortcuts only while it is the active window, as for a person.
void ActivateWindow(MainDialog& main)
{
    QWidget* window = AfxGetWidget(main.dlg.GetSafeHwnd());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}
#endif

// The items of the dialog's system menu as the window system shows them.
std::vector<CMenu::Item> ShownSystemMenu(MainDialog& main)
{
#ifdef _WIN32
    std::vector<CMenu::Item> items;
    for (const win32test::MenuItem& item : win32test::SystemMenu(main.Window()))
        items.push_back({item.flags, item.id, item.text});
    return items;
#else
    return main.dlg.GetSystemMenu(FALSE)->Items();
#endif
}

// Opens the system menu as a person does and chooses its last item, the About command.
void ChooseAboutFromTheSystemMenu(MainDialog& main)
{
#ifdef _WIN32
    ASSERT_TRUE(win32test::ChooseFromSystemMenu(main.Window(), "&About Quorvane"));
#else
    RightClick(AfxGetWidget(main.dlg.GetSafeHwnd()), QPoint(3, 3));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* about = menu->actions().back();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(about).center());
    // The command arrives once the menu has closed.
    QCoreApplication::sendPostedEvents();
#endif
}

class AppStartupTest : public ::testing::Test {
protected:
    FakePrompts prompts;
    PromptsScope scope{prompts};
};

TEST_F(AppStartupTest, SystemMenuEndsWithASeparatorAndTheAboutCommand)
{
    MainDialog main;
    const std::vector<CMenu::Item> items = ShownSystemMenu(main);
    ASSERT_GE(items.size(), 3u);
    const std::size_t n = items.size();
    EXPECT_EQ(items[n - 2].flags, MF_SEPARATOR);
    EXPECT_EQ(items[n - 1].flags, MF_STRING);
    EXPECT_EQ(items[n - 1].id, 16u);
    EXPECT_EQ(items[n - 1].text, "&About Quorvane...");
    // After the entries the system provides, Close among them.
    bool close = false;
    for (std::size_t i = 0; i + 2 < n; ++i)
        close = close || (items[i].id & 0xFFF0) == SC_CLOSE;
    EXPECT_TRUE(close);
#ifndef _WIN32
    // The layer's own menu: a dialog that can neither be sized nor minimized has Close only.
    EXPECT_EQ(n, 3u);
#endif
}

#ifndef _WIN32
// On Win32 the system menu is the window system's own, opened by it.
TEST_F(AppStartupTest, RightClickOnTheBackgroundAndAltSpaceShowTheSystemMenu)
{
    struct OpenCase {
        const char* name;
        void (*open)(MainDialog& main);
    };
    const OpenCase cases[] = {
        {"right click on the background",
         [](MainDialog& main) { RightClick(AfxGetWidget(main.dlg.GetSafeHwnd()), QPoint(3, 3)); }},
        {"right click on a label",
         [](MainDialog& main) {
             QWidget* window = AfxGetWidget(main.dlg.GetSafeHwnd());
             const QRect title = main.Edit(IDC_TITLE)->geometry();
             RightClick(window, QPoint(title.left() - 10, title.center().y()));
         }},
        {"Alt+Space",
         [](MainDialog& main) {
             ActivateWindow(main);
             QTest::keyClick(main.Edit(IDC_TITLE), Qt::Key_Space, Qt::AltModifier);
         }},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog main;
        c.open(main);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuTexts(menu),
                  (std::vector<std::string>{"&Close\tAlt+F4", "-", "&About Quorvane..."}));
        EXPECT_EQ(main.Text(IDC_TITLE), "");  // Alt+Space typed nothing
        menu->close();
    }
}
#endif

TEST_F(AppStartupTest, AboutCommandFromTheMenuOpensTheAboutBoxAndLeavesTheDialogAsItWas)
{
    MainDialog main;
    main.Retype(IDC_TITLE, "kept");
    const std::vector<std::string> before = main.Snapshot();
    ModalWatcher watcher(ClickOk);

    ChooseAboutFromTheSystemMenu(main);

    ASSERT_EQ(watcher.seen.size(), 1u);
    const ModalWatcher::Seen& box = watcher.seen[0];
    EXPECT_EQ(box.caption, "About Quorvane");
    EXPECT_NE(std::find(box.labels.begin(), box.labels.end(), "Quorvane Version 1.0"),
              box.labels.end());
    int width = 0;
    int height = 0;
    DialogUnitsOf(main.Window(), 235, 55, width, height);
    EXPECT_EQ(box.width, width);
    EXPECT_EQ(box.height, height);
    EXPECT_TRUE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.Snapshot(), before);
}

// How far the centre of `box` lies from the centre of `over`, in the larger direction,
// less what the window system adds around a client area the layer could not see before
// the window showed (Qt learns a frame's size only then).
int OffCentre(const ModalWatcher::Seen& seen, const ScreenBox& over)
{
    const int dx = std::abs((2 * seen.frame.x + seen.frame.width) - (2 * over.x + over.width)) / 2;
    const int dy =
        std::abs((2 * seen.frame.y + seen.frame.height) - (2 * over.y + over.height)) / 2;
    const int frameX = (seen.frame.width - seen.width + 1) / 2;
    const int frameY = (seen.frame.height - seen.height + 1) / 2;
    return std::max(std::max(dx - frameX, 0), std::max(dy - frameY, 0));
}

// The main dialog opens centred on its screen, a window of its own to the window system;
// the About box centred over it.
TEST_F(AppStartupTest, MainDialogOpensCentredOnTheScreenAsAWindowOfItsOwn)
{
    std::string notOrdinary;
    ModalWatcher watcher([&notOrdinary](HWND window) {
        IsOrdinaryTopLevelWindow(window, notOrdinary);
        ClickOk(window);
    });
    AfxGetApp()->InitInstance();
    ASSERT_EQ(watcher.seen.size(), 1u);
    const ModalWatcher::Seen& main = watcher.seen[0];
    EXPECT_LE(OffCentre(main, main.area), 1)
        << "frame at " << main.frame.x << "," << main.frame.y << " " << main.frame.width << "x"
        << main.frame.height << " on a work area at " << main.area.x << "," << main.area.y << " "
        << main.area.width << "x" << main.area.height;
    EXPECT_EQ(notOrdinary, "");
}

TEST_F(AppStartupTest, AboutBoxOpensCentredOverTheMainDialog)
{
    MainDialog main;
    // The main window, as InitInstance makes it: the owner of dialogs without a parent.
    AfxGetApp()->m_pMainWnd = &main.dlg;
    const ScreenBox mainFrame = FrameOf(main.Window());
    ModalWatcher watcher(ClickOk);
    ChooseAboutFromTheSystemMenu(main);
    AfxGetApp()->m_pMainWnd = nullptr;
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].caption, "About Quorvane");
    EXPECT_LE(OffCentre(watcher.seen[0], mainFrame), 1)
        << "About box at " << watcher.seen[0].frame.x << "," << watcher.seen[0].frame.y
        << ", main dialog at " << mainFrame.x << "," << mainFrame.y;
}

TEST_F(AppStartupTest, SystemCommandsSixteenToThirtyOneOpenTheAboutBox)
{
    struct CommandCase {
        UINT id;
        bool opensAbout;
    };
    const CommandCase cases[] = {{16, true}, {23, true}, {31, true}, {32, false}, {15, false}};
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.id);
        MainDialog main;
        ModalWatcher watcher(ClickOk);
        main.dlg.SendMessage(WM_SYSCOMMAND, c.id);
        ProcessPendingEvents();
        EXPECT_EQ(watcher.seen.size(), c.opensAbout ? 1u : 0u);
        EXPECT_TRUE(main.dlg.IsWindowVisible());
    }
}

TEST_F(AppStartupTest, CloseCommandStillClosesTheDialog)
{
    MainDialog main;
    main.dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    ProcessPendingEvents();
    EXPECT_FALSE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.dlg.GetResult(), IDCANCEL);
}

TEST_F(AppStartupTest, WindowIconsAreTheProgramIconInBothSizes)
{
    MainDialog main;
    const HICON icon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(main.dlg.GetIcon(TRUE), icon);
    EXPECT_EQ(main.dlg.GetIcon(FALSE), icon);
#ifdef _WIN32
    // WM_SETICON gave the window the 32 and the 16 pixel images of icon 128, and the
    // system's own WM_QUERYDRAGICON reaches the dialog's handler.
    void* const big = win32test::ProgramIcon(IDR_MAINFRAME, 32);
    void* const small = win32test::ProgramIcon(IDR_MAINFRAME, 16);
    EXPECT_EQ(win32test::WindowIcon(main.Window(), true), big);
    EXPECT_EQ(win32test::WindowIcon(main.Window(), false), small);
    int width = 0;
    int height = 0;
    win32test::IconSize(big, width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    win32test::IconSize(small, width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(win32test::QueryDragIcon(main.Window()), big);
#else
    const QIcon shown = AfxGetWidget(main.dlg.GetSafeHwnd())->windowIcon();
    EXPECT_EQ(shown.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
    EXPECT_EQ(reinterpret_cast<HICON>(main.dlg.SendMessage(WM_QUERYDRAGICON)), icon);
#endif
}

TEST_F(AppStartupTest, WithoutTheAboutStringTheMenuGetsNothingAndTheIconsAreStillSet)
{
    const ResourceTable& own = AfxGetModuleResources();
    const StringResource emptyString[] = {{IDS_ABOUTBOX, ""}};
    const ResourceTable withoutString = {own.dialogs, own.dialogCount, nullptr,
                                         0,           own.icons,       own.iconCount};
    const ResourceTable withEmptyString = {own.dialogs, own.dialogCount, emptyString,
                                           1,           own.icons,       own.iconCount};
    for (const ResourceTable* table : {&withoutString, &withEmptyString}) {
        SCOPED_TRACE(table == &withoutString ? "missing" : "empty");
        AfxGetApp()->SetResources(table);
        MainDialog main;
        AfxGetApp()->SetResources(nullptr);
        const std::vector<CMenu::Item> items = ShownSystemMenu(main);
        ASSERT_FALSE(items.empty());
        EXPECT_NE(items.back().flags, MF_SEPARATOR);
        for (const CMenu::Item& item : items)
            EXPECT_NE(item.id, 16u) << item.text;
#ifndef _WIN32
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, SC_CLOSE);
#endif
        EXPECT_NE(main.dlg.GetIcon(TRUE), nullptr);
        EXPECT_NE(main.dlg.GetIcon(FALSE), nullptr);
    }
}

#ifndef _WIN32
// The minimized dialog as it paints itself, without its controls.
QImage PaintMinimized(MainDialog& main, QSize client)
{
    QWidget* window = AfxGetWidget(main.dlg.GetSafeHwnd());
    window->setFixedSize(client);
    window->showMinimized();
    QImage image(client, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    window->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST_F(AppStartupTest, MinimizedDialogDrawsItsIconCentred)
{
    struct Case {
        int width, height;
        int x, y;  // (size - 32 + 1) / 2, truncated toward zero
    };
    const Case cases[] = {
        {404, 241, 186, 105}, {100, 61, 34, 15}, {33, 33, 1, 1},
        {32, 32, 0, 0},       {30, 31, 0, 0},    {20, 17, -5, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        MainDialog main;
        const QImage painted = PaintMinimized(main, {c.width, c.height});

        QImage expected(c.width, c.height, QImage::Format_ARGB32);
        expected.fill(AfxGetWidget(main.dlg.GetSafeHwnd())->palette().color(QPalette::Window));
        QPainter painter(&expected);
        painter.drawPixmap(c.x, c.y, QPixmap(main.dlg.m_hIcon->image32));
        painter.end();
        EXPECT_EQ(painted, expected);
    }
}

#endif

TEST_F(AppStartupTest, HelpKeyDoesNoHarm)
{
    MainDialog main;
#ifndef _WIN32
    ActivateWindow(main);
#endif
    const std::vector<std::string> before = main.Snapshot();
    main.Press(IDC_FILE_PATH, Key::F1);
    EXPECT_TRUE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.Snapshot(), before);
    EXPECT_TRUE(prompts.messages.empty());
}

// The program's command line: the file it names, and --codepage N before or after it.
TEST(AppCommandLineTest, TakesTheFileAndTheCodePageBeforeOrAfterIt)
{
    const std::string pages = "874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string file;
        int page;           // the page in use
        std::string wrong;  // what a wrong --codepage is told, "" for none
    };
    const Case cases[] = {
        {"nothing", {}, "", 1252, ""},
        {"before the file", {"--codepage", "1251", "a.mp3"}, "a.mp3", 1251, ""},
        {"after it, with =", {"a.mp3", "--codepage=874"}, "a.mp3", 874, ""},
        {"among other options", {"-x", "--codepage", "1253", "b.mp3", "c.mp3"}, "b.mp3", 1253, ""},
        {"the last one counts", {"--codepage=1250", "--codepage", "1258"}, "", 1258, ""},
        {"a page without a table", {"--codepage", "1234", "a.mp3"}, "a.mp3", 1252, "1234"},
        {"not a number", {"--codepage", "cp1251"}, "", 1252, "cp1251"},
        {"no value at the end", {"a.mp3", "--codepage"}, "a.mp3", 1252, ""},
        {"after --, a file", {"--", "--codepage", "1251"}, "--codepage", 1252, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTagToolCommandLineInfo info;
        info.ParseArguments(c.arguments, false);
        EXPECT_EQ(info.m_strFileName, c.file);
        codepage::Page page = codepage::Page::Windows874;
        std::string why;
        const bool good = info.CodePage(codepage::Page::Windows1252, page, why);
        const bool missing = std::string(c.name) == "no value at the end";
        EXPECT_EQ(good, c.wrong.empty() && !missing);
        if (good) {
            EXPECT_EQ(codepage::Number(page), c.page);
            EXPECT_EQ(why, "");
        } else {
            EXPECT_EQ(why,
                      "--codepage: \"" + c.wrong + "\" is none of the code pages " + pages + ".");
        }
    }
}

// The real start of the program, as a second process: what its dialog shows at once for
// the command line it was given, or what it said instead, and its exit status.
constexpr const char* kProgramChildOutput = "QUORVANE_PROGRAM_CHILD_OUTPUT";

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find("\r\n"));
}

TEST(ProgramChild, ReportsWhatTheProgramShowsAtStart)
{
    const char* output = std::getenv(kProgramChildOutput);
    if (output == nullptr || *output == '\0')
        GTEST_SKIP() << "runs only as the second process of ProgramStartTest";
    FakePrompts prompts;
    PromptsScope scope{prompts};
    std::string shown;
    {
        ModalWatcher watcher([&shown](HWND window) {
            shown = "path: " + ControlTextOf(window, IDC_FILE_PATH)
                + "\ntitle: " + ControlTextOf(window, IDC_TITLE)
                + "\nreport: " + FirstLine(ControlTextOf(window, IDC_INFO)) + "\n";
            ClickOk(window);
        });
        AfxGetApp()->InitInstance();
    }
    for (const MessageRecord& message : prompts.messages)
        shown += "message: " + message.text + "\n";
    shown += "status: " + std::to_string(AfxGetApp()->ExitInstance()) + "\n";
    std::ofstream(output, std::ios::binary) << shown;
}

std::string ShownAtStart(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {})
{
    fixtures::TempDir dir;
    const std::string output = dir.File("shown.txt");
    std::vector<std::string> entries = environment;
    entries.push_back(std::string(kProgramChildOutput) + "=" + output);
    const int status = RunThisTestProgram("ProgramChild.*", arguments, entries);
    if (status != 0)
        return "the second process ended with " + std::to_string(status);
    const fixtures::Bytes bytes = fixtures::ReadFile(output);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ProgramStartTest, ShowsTheFileItIsGivenInTheCodePageItIsGiven)
{
    fixtures::TempDir dir;
    fixtures::TagFields tag;
    tag.title = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in Windows-1251
    const std::string path =
        dir.Write("\xD0\x9A\xD0\xB8\xD1\x80 \xF0\x9F\x8E\xB5.mp3", AudioFile(4, &tag));
    const std::string opened = "path: " + path + "\n";
    const std::string report = "report: File: " + path + "\n";
    const std::string pages = "874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258";
    // The locale decides the default on Linux; Windows has its ANSI code page (1252 in
    // these runs).
    const std::vector<std::string> western = {"LC_ALL=C.UTF-8"};
    EXPECT_EQ(ShownAtStart({path}, western),
              opened + "title: \xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2\n" + report
                  + "status: 0\n");  // "Ïðèâåò"
    const std::string cyrillic = "title: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n";
    EXPECT_EQ(ShownAtStart({"--codepage", "1251", path}, western),
              opened + cyrillic + report + "status: 0\n");
    EXPECT_EQ(ShownAtStart({path, "--codepage=1251"}, western),
              opened + cyrillic + report + "status: 0\n");
#ifndef _WIN32
    EXPECT_EQ(ShownAtStart({path}, {"LC_ALL=ru_RU.UTF-8"}),
              opened + cyrillic + report + "status: 0\n");
#endif
    EXPECT_EQ(
        ShownAtStart({"--codepage", "1234", path}, western),
        "message: --codepage: \"1234\" is none of the code pages " + pages + ".\nstatus: 2\n");
}

#ifndef _WIN32
// A name that is no UTF-8, from an old archive or another system's disk, opens from the
// command line: its bytes reach the file as they were given.
TEST(ProgramStartTest, OpensANameThatIsNoUtf8)
{
    fixtures::TempDir dir;
    fixtures::TagFields tag;
    tag.title = "Old disk";
    const std::string path = dir.Write("caf\xE9 \xFF.mp3", AudioFile(4, &tag));
    const std::string shown = ShownAtStart({path}, {"LC_ALL=C.UTF-8"});
    EXPECT_NE(shown.find("title: Old disk\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("report: File: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("status: 0\n"), std::string::npos) << shown;
}
#endif

TEST_F(AppStartupTest, InitInstanceRunsTheDialogAndEndsWhenItClosesByAnyMeans)
{
    struct CloseCase {
        const char* name;
        void (*close)(HWND window);
    };
    const CloseCase cases[] = {
        {"OK", ClickOk},
        {"Esc", [](HWND window) { PressKeyIn(window, Key::Escape); }},
        {"close box", ClickCloseBox},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModalWatcher watcher(c.close);
        EXPECT_EQ(AfxGetApp()->InitInstance(), FALSE);
        ASSERT_EQ(watcher.seen.size(), 1u);
        EXPECT_EQ(watcher.seen[0].caption, "Quorvane");
        EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
        ProcessPendingEvents();
        EXPECT_EQ(VisibleTopLevelWindows(), std::vector<std::string>());
    }
}

#ifdef _WIN32
TEST_F(AppStartupTest, ResourceScriptHoldsTheTablesStringAndBothIconImages)
{
    EXPECT_EQ(win32test::LoadStringResource(IDS_ABOUTBOX), AfxLoadString(IDS_ABOUTBOX));
    for (const int size : {32, 16}) {
        SCOPED_TRACE(size);
        int width = 0;
        int height = 0;
        win32test::IconSize(win32test::ProgramIcon(IDR_MAINFRAME, size), width, height);
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
    }
}

// What a screen reader hears for each control: the system's accessibility names an edit
// or a list by the label before it (an invisible one where the dialog shows none), a
// button by its text, or by the name annotated in its place.
TEST_F(AppStartupTest, EveryControlHasAnAccessibleNameAsTheSystemReadsIt)
{
    MainDialog main;
    struct Named {
        int id;
        const char* name;
    };
    const Named controls[] = {
        {IDC_FILE_PATH, "File path"},
        {IDC_TITLE, "Title:"},
        {IDC_ARTIST, "Artist:"},
        {IDC_ALBUM, "Album:"},
        {IDC_TRACK, "Track"},
        {IDC_YEAR, "Year:"},
        {IDC_GENRE, "Genre"},
        {IDC_COMMENT, "Comment:"},
        {IDC_REMOVE_TAG, "Remove (Permanent)"},
        {IDC_INFO, "File information"},
        {IDOK, "OK"},
        {IDC_SAVE_TAG, "Save"},
    };
    std::string unchecked;  // what this system's accessibility cannot show
    std::string why;
    const bool listsByLabel = win32test::NamesListsByTheirLabel(why);
    for (const Named& c : controls) {
        SCOPED_TRACE(c.id);
        HWND control = main.dlg.GetDlgItem(c.id);
        if (c.id == IDC_GENRE && !listsByLabel) {
            // The label is there, before the list and hidden, as the system reads labels.
            bool shown = true;
            EXPECT_EQ(win32test::LabelBefore(control, shown), c.name);
            EXPECT_FALSE(shown);
            unchecked += " the genre list's name: " + why + ";";
            continue;
        }
        EXPECT_EQ(win32test::AccessibleName(control), c.name);
    }
    if (win32test::TakesAnnotatedNames(why))
        EXPECT_EQ(win32test::AccessibleName(main.dlg.GetDlgItem(IDC_BROWSE)), "Browse");
    else
        unchecked += " the Browse button's name: " + why + ";";
    if (!unchecked.empty())
        GTEST_SKIP() << "checked as far as this system's accessibility goes; not" << unchecked;
}

TEST_F(AppStartupTest, GenreBoxIsADropDownListOfTheTemplatesHeight)
{
    MainDialog main;
    HWND combo = main.dlg.GetDlgItem(IDC_GENRE);
    EXPECT_TRUE(win32test::IsDropDownList(combo));
    int width = 0;
    int height = 0;
    DialogUnitsOf(main.Window(), 57, 67, width, height);
    // The template's height is the open list's, box included; the system may shorten
    // the list to whole items (Wine does).
    const int dropped = win32test::ComboDroppedHeight(combo);
    EXPECT_LE(dropped, height);
    EXPECT_GE(dropped,
              height - win32test::ComboFieldHeight(combo) - win32test::ComboItemHeight(combo));
}

TEST_F(AppStartupTest, DialogsAreInTheTemplatesFont)
{
    MainDialog main;
    EXPECT_EQ(win32test::FontFace(main.Window()), "MS Sans Serif");
    // The system's base units for that font: 6 x 13 pixels at 96 dots per inch.
    int width = 0;
    int height = 0;
    DialogUnitsOf(main.Window(), 4, 8, width, height);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 13);
}

TEST_F(AppStartupTest, MinimizedDialogAnswersThePaintAndDragIconMessages)
{
    MainDialog main;
    win32test::SystemCommand(main.Window(), SC_MINIMIZE);
    ASSERT_TRUE(win32test::IsMinimized(main.Window()));
    EXPECT_TRUE(main.dlg.IsIconic());
    win32test::Repaint(main.Window());
    EXPECT_EQ(win32test::QueryDragIcon(main.Window()), win32test::ProgramIcon(IDR_MAINFRAME, 32));
    win32test::SystemCommand(main.Window(), SC_RESTORE);
    EXPECT_FALSE(main.dlg.IsIconic());
}
#endif

}  // namespace
