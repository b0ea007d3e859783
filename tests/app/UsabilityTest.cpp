// SPDX-License-Identifier: MIT
// The dialog as people use it: the genre list, long values, files dropped on the dialog
// or named on the command line, the keyboard's way to the system menu, the file dialog,
// where the focus is, the font, refused characters, and keys meant for a box above.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <sys/wait.h>

#include "DialogHarness.h"
#include "Fixtures.h"
#include "NativeFileSystem.h"
#include "Programs.h"
#include "QtHost.h"
#include "RecordingFileSystem.h"
#include "Resource.h"
#include "TagToolApp.h"
#include "WinApp.h"

using namespace apptest;
using fixtures::Bytes;
using fixtures::TagFields;

namespace {

QWidget* WindowOf(const MainDialog& main)
{
    return AfxGetWidget(main.dlg.GetSafeHwnd());
}

// Keys reach a window's shortcuts only while it is the active window, as for a person.
void Activate(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Runs `look` on the next modal dialog that shows, from the event loop of that dialog
// (at most about five seconds), then closes it with reject() so that no test hangs.
class NextModal {
public:
    explicit NextModal(std::function<void(QWidget*)> look)
        : m_look(std::move(look))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    bool seen = false;

private:
    void Poll()
    {
        auto* window = qobject_cast<QDialog*>(AfxGetWidget(ActiveModalDialog()));
        if (seen || window == nullptr || !window->isVisible())
            return;
        seen = true;
        m_timer.stop();
        m_look(window);
        window->reject();
    }

    std::function<void(QWidget*)> m_look;
    QTimer m_timer;
};

class UsabilityTest : public ::testing::Test {
protected:
    FakePrompts prompts;
    PromptsScope scope{prompts};
    fixtures::TempDir dir;
    MainDialog main;

    std::string WriteTagged(const std::string& name, const TagFields& tag)
    {
        return dir.Write(name, AudioFile(20, &tag));
    }
};

// 1. The genre drop-down: a list below the box, as tall as the template's 67 units less
// the box's 13, with a scroll bar for the rest of the 149 items.
TEST_F(UsabilityTest, GenreListDropsDownAsAScrollingListOfTheTemplatesHeight)
{
    QWidget* window = WindowOf(main);
    const int listHeight = DialogUnitsToPixels(window->font(), 0, 0, 0, 67 - 13).height();
    QComboBox* genre = main.Genre();
    genre->showPopup();
    QWidget* popup = genre->view()->window();
    ASSERT_TRUE(popup->isVisible());

    EXPECT_LE(popup->height(), listHeight + 4);  // a frame of up to two pixels a side
    EXPECT_GE(popup->height(), listHeight / 2);
    EXPECT_TRUE(genre->view()->verticalScrollBar()->isVisible());
    const QPoint boxBottom = genre->mapToGlobal(QPoint(0, genre->height()));
    EXPECT_GE(popup->geometry().top(), boxBottom.y() - 1);  // below the box, not over it
    genre->hidePopup();
}

// 2. A value the dialog writes shows its start, as an edit control shows it.
TEST_F(UsabilityTest, ValuesTheDialogWritesShowTheirStart)
{
    TagFields tag;
    tag.artist = "Artist Name That Is 30 Chars!!";
    tag.title = "Title Name That Is 30 Chars!!!";
    const std::string path = WriteTagged(std::string(60, 'p') + ".mp3", tag);
    prompts.chosenFiles.push_back(path);
    main.Click(IDC_BROWSE);

    for (const int id : {IDC_FILE_PATH, IDC_TITLE, IDC_ARTIST}) {
        SCOPED_TRACE(id);
        QLineEdit* edit = main.Edit(id);
        // Too long for its box, so that the box must choose which end it shows.
        ASSERT_GT(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
        EXPECT_EQ(edit->cursorPosition(), 0);
        EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), edit->width() / 4);
    }
}

// How the window system delivers a drop at `pos` of `window`: to the widget under the
// point that takes drops, or its nearest parent that does; entered, moved over, dropped.
// The action the dialog took, or IgnoreAction when it refused the drag.
Qt::DropAction DropAt(QWidget* window, QPoint pos, const QMimeData& data,
                      Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = window->childAt(pos);
    if (target == nullptr)
        target = window;
    while (target != window && !target->acceptDrops())
        target = target->parentWidget();
    if (!target->acceptDrops())
        return Qt::IgnoreAction;
    const QPoint local = target->mapFrom(window, pos);
    QDragEnterEvent enter(local, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(local, actions, &data, Qt::LeftButton, modifiers);
    move.setDropAction(enter.dropAction());
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(local, actions, &data, Qt::LeftButton, modifiers);
    drop.setDropAction(move.dropAction());
    QApplication::sendEvent(target, &drop);
    // The files arrive once the drag has ended.
    QCoreApplication::sendPostedEvents();
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QPoint CentreOf(const MainDialog& main, int id)
{
    return AfxGetWidget(main.dlg.GetDlgItem(id))->geometry().center();
}

// Files as a file manager drags them: their addresses, and the same as plain text, which
// an edit would take and insert.
QMimeData* FilesData(const std::vector<std::string>& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QStringList text;
    for (const std::string& path : paths) {
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
        text << urls.back().toString();
    }
    data->setUrls(urls);
    data->setText(text.join(QLatin1Char('\n')));
    return data;
}

// 3. A file dropped anywhere on the dialog is opened as Browse opens it: once, in full.
TEST_F(UsabilityTest, FileDroppedAnywhereOnTheDialogIsOpenedAsBrowseOpensIt)
{
    TagFields tag;
    tag.title = "Dropped";
    tag.track = 5;
    const std::string path = WriteTagged("dropped.mp3", tag);
    const std::string second = WriteTagged("second.mp3", TagFields{});
    const std::string typed = WriteTagged("typed.mp3", TagFields{});
    struct Place {
        const char* name;
        std::function<QPoint(const MainDialog&)> at;
    };
    const Place places[] = {
        {"path box", [](const MainDialog& m) { return CentreOf(m, IDC_FILE_PATH); }},
        {"title box", [](const MainDialog& m) { return CentreOf(m, IDC_TITLE); }},
        {"report box", [](const MainDialog& m) { return CentreOf(m, IDC_INFO); }},
        {"genre list", [](const MainDialog& m) { return CentreOf(m, IDC_GENRE); }},
        {"OK button", [](const MainDialog& m) { return CentreOf(m, IDOK); }},
        {"background", [](const MainDialog&) { return QPoint(3, 3); }},
        {"label", [](const MainDialog& m) { return CentreOf(m, IDC_TITLE) - QPoint(40, 0); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        MainDialog other;
        NativeFileSystem real;
        fixtures::RecordingFileSystem files(real);
        other.dlg.UseFileSystem(files);
        other.TypeInto(IDC_FILE_PATH, typed);
        other.Retype(IDC_TRACK, "");  // no integer: the drop puts the last one back
        files.openedPaths.clear();

        // A file manager may propose a move (Shift held); the files stay where they are.
        const std::unique_ptr<QMimeData> data(FilesData({path, second}));
        EXPECT_EQ(DropAt(WindowOf(other), place.at(other), *data, Qt::CopyAction | Qt::MoveAction,
                         Qt::ShiftModifier),
                  Qt::CopyAction);

        EXPECT_EQ(files.openedPaths, std::vector<std::string>{path});  // analysed once
        EXPECT_EQ(other.Text(IDC_FILE_PATH), path);
        EXPECT_EQ(other.Text(IDC_TITLE), "Dropped");
        EXPECT_EQ(other.Text(IDC_TRACK), "5");
        EXPECT_EQ(other.InfoText(), ReportFor(path));
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(UsabilityTest, DragsThatHoldNoLocalFileKeepTheDefaultBehaviour)
{
    const std::string typed = WriteTagged("typed.mp3", TagFields{});
    main.TypeInto(IDC_FILE_PATH, typed);
    const std::vector<std::string> before = main.Snapshot();

    QMimeData text;
    text.setText(QStringLiteral("words"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.mp3"))});
    const std::unique_ptr<QMimeData> moveOnly(FilesData({typed}));
    EXPECT_EQ(DropAt(WindowOf(main), QPoint(3, 3), text), Qt::IgnoreAction);
    EXPECT_EQ(DropAt(WindowOf(main), QPoint(3, 3), remote), Qt::IgnoreAction);
    EXPECT_EQ(DropAt(WindowOf(main), QPoint(3, 3), *moveOnly, Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(main.Snapshot(), before);

    // Text dropped into the path box goes into it, as into any edit.
    main.Edit(IDC_FILE_PATH)->setCursorPosition(0);
    EXPECT_NE(DropAt(WindowOf(main), CentreOf(main, IDC_FILE_PATH), text), Qt::IgnoreAction);
    EXPECT_NE(main.Text(IDC_FILE_PATH).find("words"), std::string::npos);
}

// The About box accepts no files: a drop on it is refused, as before.
TEST_F(UsabilityTest, DialogsThatDoNotAcceptFilesRefuseThem)
{
    CDialog about(IDD_ABOUTBOX);
    ASSERT_TRUE(about.Create());
    const std::unique_ptr<QMimeData> data(FilesData({dir.File("x.mp3")}));
    EXPECT_EQ(DropAt(AfxGetWidget(about.GetSafeHwnd()), QPoint(3, 3), *data), Qt::IgnoreAction);
    about.EndDialog(IDCANCEL);
}

// A dialog that reads a drop the way a program may: the count, the lengths, copies into
// buffers of every size.
class DropReader : public CDialog {
public:
    DropReader()
        : CDialog(IDD_ABOUTBOX)
    {
    }

    std::vector<std::string> reads;

    void OnDropFiles(HDROP drop)
    {
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        reads.push_back("count " + std::to_string(count));
        for (UINT i = 0; i <= count; ++i) {
            const UINT length = DragQueryFile(drop, i, nullptr, 0);
            reads.push_back("length " + std::to_string(length));
            for (const UINT size : {0u, 1u, 4u, length + 1}) {
                std::string buffer(8 + length, '#');
                const UINT copied = DragQueryFile(drop, i, buffer.data(), size);
                // The bytes copied, then '|' for a terminating zero or '#' for none.
                reads.push_back(std::to_string(copied) + " " + buffer.substr(0, copied)
                                + (buffer[copied] == '\0' ? "|" : "#"));
            }
        }
        DragFinish(drop);
        reads.push_back("after finish "
                        + std::to_string(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0)));
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        DragAcceptFiles();
        return TRUE;
    }

    const MessageMap* GetMessageMap() const override
    {
        static const MessageMapEntry kEntries[] = {MapDropFiles(&DropReader::OnDropFiles)};
        static const MessageMap kMap{CDialog::GetMessageMap(), kEntries, std::size(kEntries)};
        return &kMap;
    }
};

TEST_F(UsabilityTest, DroppedNamesReadAsBytesCountedAndCutAsAskedFor)
{
    DropReader reader;
    ASSERT_TRUE(reader.Create());
    // "Café", in the local file-name encoding (UTF-8 here).
    const std::string cafe = dir.File("Caf\xC3\xA9");
    const std::unique_ptr<QMimeData> data(FilesData({"/tmp/abcdef", cafe}));
    ASSERT_EQ(DropAt(AfxGetWidget(reader.GetSafeHwnd()), QPoint(3, 3), *data), Qt::CopyAction);
    const std::string n = std::to_string(cafe.size());
    const std::string head = cafe.substr(0, 3);
    EXPECT_EQ(reader.reads,
              (std::vector<std::string>{
                  "count 2",
                  "length 11",
                  "0 #",
                  "0 |",
                  "3 /tm|",
                  "11 /tmp/abcdef|",
                  "length " + n,
                  "0 #",
                  "0 |",
                  "3 " + head + "|",
                  n + " " + cafe + "|",
                  "length 0",
                  "0 #",
                  "0 #",
                  "0 #",
                  "0 #",  // no third file
                  "after finish 0",
              }));
    reader.EndDialog(IDCANCEL);
}

// 4. The command line: the test program started again as a second process, whose
// application object runs the dialog as the program does; the child reports what the
// dialog showed, and the parent compares.
constexpr const char* kChildVariable = "QUORVANE_USABILITY_CHILD_OUTPUT";

TEST(UsabilityChild, ReportsWhatTheDialogShowsAtStart)
{
    const QString output = qEnvironmentVariable(kChildVariable);
    if (output.isEmpty())
        GTEST_SKIP() << "runs only as the second process of CommandLineTest";
    QString shown;
    NextModal look([&shown](QWidget* window) {
        shown = static_cast<QLineEdit*>(AfxFindControl(window, IDC_FILE_PATH))->text()
            + QLatin1Char('\n')
            + static_cast<QPlainTextEdit*>(AfxFindControl(window, IDC_INFO))->toPlainText();
    });
    AfxGetApp()->InitInstance();
    ASSERT_TRUE(look.seen);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shown.toUtf8());
}

// What the dialog of a second process started with `arguments` showed: its path, a line
// end, its report with LF line ends.
std::string ShownWith(const QStringList& arguments, const std::string& workingDirectory,
                      const std::string& output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromStdString(output));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(QString::fromStdString(workingDirectory));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--gtest_filter=UsabilityChild.*")} + arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        return "the second process failed:\n" + child.readAll().toStdString();
    const Bytes bytes = fixtures::ReadFile(output);
    return std::string(bytes.begin(), bytes.end());
}

std::string Lines(std::string text)
{
    for (std::string::size_type at; (at = text.find("\r\n")) != std::string::npos;)
        text.replace(at, 2, "\n");
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(UsabilityTest, FileNamedOnTheCommandLineIsOpenedAtStart)
{
    TagFields tag;
    tag.title = "Named";
    const std::string named = WriteTagged("Caf\xC3\xA9 named.mp3", tag);
    const std::string other = WriteTagged("other.mp3", tag);
    const std::string dashed = WriteTagged("-dashed.mp3", tag);
    const std::string missing = dir.File("none.mp3");
    const std::string output = dir.File("shown.txt");
    struct Case {
        const char* name;
        QStringList arguments;
        std::string shown;  // the path box
        std::string file;   // the file analysed, "" for none
    };
    const auto arg = [](const std::string& path) { return QString::fromStdString(path); };
    const Case cases[] = {
        {"a file", {arg(named)}, named, named},
        {"options before it", {"--verbose", "-x", arg(named)}, named, named},
        {"two files: the first", {arg(named), arg(other)}, named, named},
        // Relative to the working directory, which is the test's folder.
        {"after --, a name that begins with -", {"--", "-dashed.mp3"}, "-dashed.mp3", dashed},
        {"a file that does not exist", {arg(missing)}, missing, missing},
        {"nothing", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = c.file.empty()
            ? "Open an MP3 file to see its information."
            : ReplaceAll(Lines(ReportFor(c.file)), c.file, c.shown);
        EXPECT_EQ(ShownWith(c.arguments, dir.Path(), output), c.shown + "\n" + report);
    }
}

// 5. Shift+F10 and the Menu key open the system menu, wherever the focus is.
TEST_F(UsabilityTest, ShiftF10AndTheMenuKeyOpenTheSystemMenu)
{
    struct KeyCase {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int focus;
    };
    const KeyCase cases[] = {
        {"Shift+F10 in the path box", Qt::Key_F10, Qt::ShiftModifier, IDC_FILE_PATH},
        {"Shift+F10 in the report box", Qt::Key_F10, Qt::ShiftModifier, IDC_INFO},
        {"Menu key in the title box", Qt::Key_Menu, Qt::NoModifier, IDC_TITLE},
        {"Menu key on the genre list", Qt::Key_Menu, Qt::NoModifier, IDC_GENRE},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainDialog other;
        Activate(WindowOf(other));
        QWidget* focus = AfxGetWidget(other.dlg.GetDlgItem(c.focus));
        focus->setFocus();
        QTest::keyClick(focus, c.key, c.modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions().back()->text(), "&About Quorvane...");
        menu->close();
    }
}

// The Menu key as the X window system reports it: a context-menu request from the
// keyboard to the focused control, which would otherwise show the control's own menu.
TEST_F(UsabilityTest, ContextMenuAskedForByKeyIsTheSystemMenu)
{
    Activate(WindowOf(main));
    QLineEdit* title = main.Edit(IDC_TITLE);
    title->setFocus();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2),
                              title->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(title, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().back()->text(), "&About Quorvane...");
    menu->close();
}

// 6 and 9. The real file dialog of Browse (no prompts replaced): its columns show in
// full, and the second filter reads as the program wrote it while matching every file.
TEST(UsabilityFileDialog, ShowsItsColumnsInFullAndTheFiltersAsWritten)
{
    fixtures::TempDir dir;
    dir.Write("a tone with a rather long name.mp3", AudioFile(200));
    dir.Write("README", Bytes(100, 'x'));
    MainDialog main;
    // The dialog opens in the folder of the path it is given.
    CFileDialog browse(TRUE, "mp3", dir.File("a tone with a rather long name.mp3").c_str(),
                       OFN_HIDEREADONLY, "MP3's (*.mp3)|*.mp3|All Files (*.*)|*.*||", &main.dlg);
    QStringList shownFilters;
    QStringList shownFiles;
    std::vector<std::pair<int, int>> columns;  // width given, width wanted
    NextModal look([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i)
            shownFilters << types->itemText(i);
        dialog->selectNameFilter(dialog->nameFilters().back());
        // The folder is read again in another thread; the second filter shows both
        // files, and the dialog then widens for the columns (a queued resize).
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return view->model()->rowCount(view->rootIndex()) == 2
                && view->header()->length() <= view->viewport()->width();
        }));
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            shownFiles << view->model()->index(row, 0, view->rootIndex()).data().toString();
        for (int column = 1; column < view->header()->count(); ++column)
            columns.emplace_back(view->columnWidth(column),
                                 static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column));
        int total = 0;
        for (int column = 0; column < view->header()->count(); ++column)
            total += view->columnWidth(column);
        EXPECT_LE(total, view->viewport()->width());
    });
    EXPECT_EQ(browse.DoModal(), IDCANCEL);
    ASSERT_TRUE(look.seen);
    EXPECT_EQ(shownFilters, (QStringList{"MP3's (*.mp3)", "All Files (*.*)"}));
    EXPECT_TRUE(shownFiles.contains("README"));
    ASSERT_EQ(columns.size(), 3u);
    for (const auto& [given, wanted] : columns)
        EXPECT_GE(given, wanted);
}

// A name that is no UTF-8 (an old archive's, another system's disk's) opens from a drop
// and from Qt's own file dialog, which shows it with U+FFFD for each such byte: the bytes
// reach the file whole, and the path box shows them so that its text maps back to them.
// Where two names of a folder show alike, the dialog's choice cannot tell them apart.
TEST(UsabilityFileNames, ANameThatIsNoUtf8OpensFromADropAndFromTheFileDialog)
{
    FakePrompts prompts;
    PromptsScope scope{prompts};
    fixtures::TempDir dir;
    TagFields tag;
    tag.title = "Old disk";
    const std::string path = dir.Write("caf\xE9 \xFF.mp3", AudioFile(6, &tag));
    MainDialog main;
    main.Drop({path});
    EXPECT_EQ(main.Text(IDC_TITLE), "Old disk");
    EXPECT_EQ(main.dlg.GetDlgItemText(IDC_FILE_PATH), path);
    ASSERT_TRUE(main.dlg.UpdateData(TRUE));
    EXPECT_EQ(main.dlg.m_strFilePath, path);
    main.Retype(IDC_TITLE, "Saved");
    main.Click(IDC_SAVE_TAG);
    tag.title = "Saved";
    EXPECT_EQ(fixtures::ReadFile(path), AudioFile(6, &tag));
    EXPECT_TRUE(prompts.messages.empty());

    dir.Write("\xFE.mp3", AudioFile(6));
    dir.Write("\xFD.mp3", AudioFile(6));
    const struct {
        const char* what;
        QString shown;       // as Qt's dialog names it
        std::string chosen;  // what the dialog gives the program
    } cases[] = {
        {"a name of its own", QString::fromStdString(dir.File("caf\xEF\xBF\xBD \xEF\xBF\xBD.mp3")),
         path},
        {"two names alike", QString::fromStdString(dir.File("\xEF\xBF\xBD.mp3")),
         dir.File("\xEF\xBF\xBD.mp3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Chosen again at every tick while the dialog is open (it may not take the choice
        // while it still reads the folder), and given up on, failing, after a while.
        QTimer choose;
        choose.setInterval(10);
        int ticks = 0;
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            if (++ticks > 500) {
                ADD_FAILURE() << "the file dialog took no choice";
                dialog->reject();
                return;
            }
            // The name as a user types it into the dialog's name box.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(c.shown.mid(c.shown.lastIndexOf(QLatin1Char('/')) + 1));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        choose.start();
        std::string chosen;
        FileDialogRequest request;
        request.fileName = dir.Path() + "/";  // the dialog opens in that folder
        request.flags = OFN_HIDEREADONLY;
        request.filter = "All Files (*.*)|*.*||";
        ASSERT_TRUE(AfxSystemPrompts().ChooseFile(main.Window(), request, chosen));
        EXPECT_EQ(chosen, c.chosen);
    }
}

// The real message box (no prompts replaced): the buttons and icon its type asks for, the
// application's name as its caption, and the answer of the button pressed; Escape is
// Cancel where there is one, else the only button.
TEST(UsabilityMessageBox, ShowsWhatItsTypeAsksForAndAnswersWithThePressedButton)
{
    using Box = QMessageBox;
    struct Case {
        UINT type;
        Box::StandardButtons buttons;
        Box::Icon icon;
        Box::StandardButton press;  // NoButton: Escape
        int answer;
    };
    const Case cases[] = {
        {MB_OK, Box::Ok, Box::NoIcon, Box::Ok, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, Box::Ok, Box::Warning, Box::NoButton, IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, Box::Ok | Box::Cancel, Box::Warning, Box::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, Box::Ok | Box::Cancel, Box::Information, Box::NoButton,
         IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, Box::Yes | Box::No | Box::Cancel, Box::Question, Box::No,
         IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION, Box::Yes | Box::No | Box::Cancel, Box::Question,
         Box::Cancel, IDCANCEL},
        {MB_YESNO | MB_ICONERROR, Box::Yes | Box::No, Box::Critical, Box::Yes, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " pressing " + std::to_string(c.press));
        ModalWatcher watcher([&c](HWND window) {
            auto* box = qobject_cast<Box*>(AfxGetWidget(window));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->standardButtons(), c.buttons);
            EXPECT_EQ(box->icon(), c.icon);
            if (c.press == Box::NoButton)
                PressKeyIn(window, Key::Escape);
            else
                QTest::mouseClick(box->button(c.press), Qt::LeftButton);
        });
        EXPECT_EQ(AfxMessageBox("Asked", c.type), c.answer);
        ASSERT_EQ(watcher.seen.size(), 1u);
        EXPECT_EQ(watcher.seen[0].caption, AfxGetApp()->GetAppName());
        const std::vector<std::string>& labels = watcher.seen[0].labels;
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Asked"), labels.end());
    }
}

// 7. Where the focus is shows: the report box's border looks different with the focus
// in it (its caret blinks, so it is not the caret that shows it).
TEST_F(UsabilityTest, FocusInTheReportBoxShows)
{
    QWidget* window = WindowOf(main);
    Activate(window);
    const QRect box = main.Info()->geometry().adjusted(0, 0, 0, 1 - main.Info()->height());
    main.Info()->setFocus();
    ASSERT_TRUE(main.Info()->hasFocus());
    const QImage withFocus = window->grab(box).toImage();
    main.Button(IDOK)->setFocus();
    ASSERT_TRUE(main.Button(IDOK)->hasFocus());
    const QImage without = window->grab(box).toImage();
    EXPECT_NE(withFocus, without);
    // And a caret moves through the report with the keys, as in an edit control.
    main.Info()->setFocus();
    const int before = main.Info()->textCursor().position();
    QTest::keyClick(main.Info(), Qt::Key_Right);
    EXPECT_GT(main.Info()->textCursor().position(), before);
}

// 8. The font: where "MS Sans Serif" is not installed, a face of Arial's metrics stands
// in, at the size whose texts are no wider than the template face's: every label fits
// its box, and the report's lines fit the report box.
TEST_F(UsabilityTest, DialogTextFitsAsInTheTemplateFace)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "Liberation Sans (fonts-liberation2) is not installed";
    QWidget* window = WindowOf(main);
    EXPECT_EQ(QFontInfo(window->font()).family(), "Liberation Sans");
    // The template face's base width, so every control keeps its pixel width.
    EXPECT_EQ(DialogBaseUnits(window->font()).width(), 6);
    EXPECT_EQ(window->width(), 347);

    for (QLabel* label : window->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        QString shown = label->text();
        shown.remove(QLatin1Char('&'));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
    }

    // Each line of the report as the box shows it, its wrapped parts joined by '|'; the
    // file line, a path, left out.
    const auto shownLines = [this] {
        std::vector<std::string> shown;
        QTextDocument* report = main.Info()->document();
        for (QTextBlock block = report->begin().next(); block.isValid(); block = block.next()) {
            report->documentLayout()->blockBoundingRect(block);  // lays the block out
            std::string line;
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine part = block.layout()->lineAt(i);
                line += (i > 0 ? "|" : "")
                    + block.text().mid(part.textStart(), part.textLength()).toStdString();
            }
            shown.push_back(line);
        }
        return shown;
    };
    // Every line of an MPEG 1 file's report fits the box: none leaves a lone "---" or "3".
    const std::string path = dir.Write("frames.mp3", fixtures::MakeFrames({}, 30));
    main.TypeInto(IDC_FILE_PATH, path);
    EXPECT_EQ(shownLines(),
              (std::vector<std::string>{
                  "Validity: Data is okay. ",
                  "",
                  "--- MP3 Frame information ---",
                  "# of frames: 30",
                  "Length: 0:00 seconds",
                  "MPEG Type: MPEG 1 Layer 3",
                  "CRC: No",
                  "Bitrate: 128 kbps",
                  "Sample Rate: 44100",
                  "Channel Mode: Joint Stereo",
                  "Emphasis: N/A",
                  "Copyrighted: No",
                  "Original: Yes",
                  "",
              }));
}

// 10. A character the tag cannot hold is refused with the edit's refusal (the layer
// beeps at it), typed or pasted; text the tag can hold goes in without one.
TEST_F(UsabilityTest, CharactersTheTagCannotHoldAreRefusedWithABeep)
{
    struct InputCase {
        const char* name;
        const char* text;  // UTF-8
        bool paste;
        const char* result;
        bool refused;
    };
    const InputCase cases[] = {
        {"typed A\xCE\xA9"
         "B\xC5\x81"
         "C",
         "A\xCE\xA9"
         "B\xC5\x81"
         "C",
         false, "ABC", true},
        {"typed Caf\xC3\xA9", "Caf\xC3\xA9", false, "Caf\xC3\xA9", false},
        {"pasted \xCE\xA9mega Caf\xC3\xA9", "\xCE\xA9mega Caf\xC3\xA9", true, "", true},
        {"pasted Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC", true,
         "Caf\xC3\xA9 \xE2\x82\xAC", false},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        main.Retype(IDC_TITLE, "");
        QSignalSpy refusals(main.Edit(IDC_TITLE), &QLineEdit::inputRejected);
        if (c.paste) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
            QTest::keyClick(main.Edit(IDC_TITLE), Qt::Key_V, Qt::ControlModifier);
        } else {
            main.TypeInto(IDC_TITLE, c.text);
        }
        EXPECT_EQ(main.Text(IDC_TITLE), c.result);
        EXPECT_EQ(!refusals.isEmpty(), c.refused);
    }
}

// 11. A key held down when a box above closes goes on repeating to the dialog: the
// window system sends each repeat as a release and a press of the same moment. The dialog
// takes none of them, since it never saw the key pressed, and a fresh press works.
TEST_F(UsabilityTest, RepeatsOfAKeyPressedElsewhereDoNotReachTheDialog)
{
    QWidget* window = WindowOf(main);
    Activate(window);
    main.Edit(IDC_TITLE)->setFocus();
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr);
    auto send = [native](QEvent::Type type, quint64 time, bool repeat) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
        key.setTimestamp(time);
        QApplication::sendEvent(native, &key);
    };
    for (quint64 time = 1000; time < 1200; time += 40) {
        send(QEvent::KeyRelease, time, false);  // as Qt reports it when it reads the
        send(QEvent::KeyPress, time, false);    // release before the press has arrived
    }
    send(QEvent::KeyPress, 1300, true);  // as Qt reports it otherwise
    EXPECT_TRUE(main.dlg.IsWindowVisible());

    send(QEvent::KeyRelease, 1400, false);
    send(QEvent::KeyPress, 1500, false);  // pressed here: OK, the default button
    EXPECT_FALSE(main.dlg.IsWindowVisible());
    EXPECT_EQ(main.dlg.GetResult(), IDOK);
}

// The real program on a virtual X display: the About box opened from the keyboard
// (Shift+F10, the last command), then Return sent to it as a synthetic event the way
// xdotool sends it; two seconds later (beyond the keyboard's repeat delay) the main
// dialog must still be there and the About box gone. Exit status 0 when so; the log
// says what was seen.
constexpr const char* kSyntheticReturnScript = R"(unset QT_QPA_PLATFORM
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
"$1" & pid=$!
find_window() {
  for i in $(seq "${2:-100}"); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
status=1
if main=$(find_window Quorvane); then
  # Once more should a busy machine have lost the keys to a window not yet focused.
  for attempt in 1 2; do
    sleep 0.5
    xdotool key shift+F10
    sleep 0.5
    xdotool key Up Return
    about=$(find_window 'About Quorvane' 30) && break
  done
  if [ -n "$about" ]; then
    sleep 0.5
    xdotool key --window "$about" Return
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended"
    elif xdotool search --onlyvisible --name '^About Quorvane$' >/dev/null; then
      echo "the About box is still open"
    else status=0
    fi
  else echo "no About box"
  fi
else echo "no main window"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit "$status"
)";

// What a screen reader learns: the real program on a virtual X display with a session
// bus of its own, Qt's bridge to the accessibility bus switched on, and the accessible
// tree read through AT-SPI (at-spi2-core, python3-gi and its Atspi typelib). Writes each
// top-level window of the program and its children as "role|name" into the file named
// last (the bus's services print to the standard output); exit status 77 says why it
// could not run.
constexpr const char* kAccessibleTreeScript = R"py(import sys, time
out = open(sys.argv[2], "w")
try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError) as e:
    print("the AT-SPI client library is missing:", e, file=out)
    sys.exit(77)
for attempt in range(100):
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    windows = [a.get_child_at_index(i) for a in apps if a is not None and a.get_name() == sys.argv[1]
               for i in range(a.get_child_count())]
    windows = [w for w in windows if w is not None]
    if windows:
        for w in windows:
            print("%s|%s" % (w.get_role_name(), w.get_name()), file=out)
            for i in range(w.get_child_count()):
                c = w.get_child_at_index(i)
                print("  %s|%s" % (c.get_role_name(), c.get_name()), file=out)
        sys.exit(0)
    time.sleep(0.1)
print("no window of", sys.argv[1], "on the accessibility bus", file=out)
sys.exit(1)
)py";

constexpr const char* kAccessibleTreeRunner = R"sh(unset QT_QPA_PLATFORM
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$1" & pid=$!
"$python" "$2" "$(basename "$1")" "$3"; status=$?
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit "$status"
)sh";

TEST(UsabilityProgram, EveryControlHasAnAccessibleNameThroughAtSpi)
{
    if (!fixtures::HasTool("xvfb-run") || !fixtures::HasTool("dbus-run-session")
        || std::system("test -e /usr/share/dbus-1/services/org.a11y.Bus.service") != 0)
        GTEST_SKIP() << "xvfb-run, dbus-run-session or at-spi2-core is not installed";
    fixtures::TempDir dir;
    const std::string reader = dir.Write(
        "tree.py",
        Bytes(kAccessibleTreeScript, kAccessibleTreeScript + std::strlen(kAccessibleTreeScript)));
    const std::string runner = dir.Write(
        "run.sh",
        Bytes(kAccessibleTreeRunner, kAccessibleTreeRunner + std::strlen(kAccessibleTreeRunner)));
    const std::string log = dir.File("tree.log");
    const int status =
        fixtures::RunOnVirtualDisplay("dbus-run-session -- sh '" + runner + "' '" + QUORVANE_PROGRAM
                                          + "' '" + reader + "' '" + log + "' >/dev/null 2>&1",
                                      "/dev/null", dir.File("started"));
    const Bytes bytes = fixtures::ReadFile(log);
    const std::string tree(bytes.begin(), bytes.end());
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << tree;
    ASSERT_EQ(status, 0) << tree;
    EXPECT_EQ(tree,
              "dialog|Quorvane\n"
              "  label|To load an MP3 file's information, click the '...' button.\n"
              "  text|File path\n"
              "  push button|Browse\n"
              "  label|Title:\n"
              "  text|Title:\n"
              "  label|Artist:\n"
              "  text|Artist:\n"
              "  label|Album:\n"
              "  text|Album:\n"
              "  text|Track\n"
              "  label|Year:\n"
              "  text|Year:\n"
              "  combo box|Genre\n"
              "  label|Comment:\n"
              "  text|Comment:\n"
              "  push button|Remove (Permanent)\n"
              "  text|File information\n"
              "  push button|OK\n"
              "  push button|Save\n");
}

TEST(UsabilityProgram, SyntheticReturnToTheAboutBoxClosesOnlyTheAboutBox)
{
    if (!fixtures::HasTool("xvfb-run") || !fixtures::HasTool("xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    fixtures::TempDir dir;
    const std::string text(kSyntheticReturnScript);
    const std::string script = dir.Write("return.sh", Bytes(text.begin(), text.end()));
    const std::string log = dir.File("return.log");
    const int status = fixtures::RunOnVirtualDisplay(
        "sh '" + script + "' '" + QUORVANE_PROGRAM + "' >>'" + log + "' 2>&1", log,
        dir.File("started"));
    const Bytes output = fixtures::ReadFile(log);
    EXPECT_EQ(status, 0) << std::string(output.begin(), output.end());
}

}  // namespace
