// SPDX-License-Identifier: MIT
#pragma once
// What the dialog tests share: prompts that record what they were asked and answer from
// a script, a running main dialog with its controls
// found by their IDC_ identifiers, and a watcher that answers modal dialogs. The same
// tests run on both implementations of the platform layer: the harness drives the real
// controls of each, with Qt Test on Qt, with the window system's own messages on Win32
// (WM_CHAR and WM_KEYDOWN through the dialog manager, BM_CLICK, CB_SETCURSEL with its
// notification), and reads their texts back.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CodePage.h"
#include "FileAccess.h"
#include "Fixtures.h"
#include "Prompts.h"
#include "TagToolDlg.h"

#ifndef _WIN32
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "QtHost.h"
#endif

// Cases that only make sense on one implementation of the platform layer.
#ifdef _WIN32
#define QUORVANE_QT_ONLY() GTEST_SKIP() << "the Qt implementation's own behaviour"
#define QUORVANE_WIN32_ONLY()
#else
#define QUORVANE_QT_ONLY()
#define QUORVANE_WIN32_ONLY() GTEST_SKIP() << "the Win32 implementation's own behaviour"
#endif

namespace apptest {

struct MessageRecord {
    std::string text;
    std::string caption;
    UINT type;
};

class FakePrompts final : public CPrompts {
public:
    std::vector<MessageRecord> messages;
    std::deque<int> answers;  // message-box answers in order; IDOK when none is left

    std::vector<FileDialogRequest> fileRequests;
    std::deque<std::string> chosenFiles;  // file-dialog answers; cancel when none is left

    int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool ChooseFile(HWND parent, const FileDialogRequest& request, std::string& path) override;
};

// Installs the fake prompts on the application object for its lifetime.
class PromptsScope {
public:
    explicit PromptsScope(CPrompts& prompts);
    PromptsScope(const PromptsScope&) = delete;
    PromptsScope& operator=(const PromptsScope&) = delete;
    ~PromptsScope();
};

// The report line of a path that does not open.
std::string ErrorLine(const std::string& path);

// The report the dialog shows for `path`, made by the same builder from a fresh analysis.
std::string ReportFor(const std::string& path);

// `count` MPEG 1 Layer III frames, then `tag` when given.
fixtures::Bytes AudioFile(int frames, const fixtures::TagFields* tag = nullptr);

// Keys a person presses, delivered as the window system delivers them: to the control
// with the focus, through the dialog's keyboard handling.
enum class Key { Backspace, Delete, End, Escape, Return, F1 };

// Lets the window system deliver what is pending (posted messages, queued events).
void ProcessPendingEvents();

// The dialog's own window parts, for any running dialog (a modal one found on screen).
std::string WindowCaption(HWND window);
std::vector<std::string> StaticTexts(HWND window);
HWND ControlOf(HWND window, int id);
void ClickButton(HWND window, int id);
void PressKeyIn(HWND window, Key key);
// The close box of the title bar, as a person clicks it.
void ClickCloseBox(HWND window);
// The client area's size, and the size `cx` x `cy` dialog units make for that window's
// font, in pixels.
void ClientSize(HWND window, int& width, int& height);
void DialogUnitsOf(HWND window, int cx, int cy, int& width, int& height);

// A rectangle on the screen, in pixels.
struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// As the window system reports them, not as the layer computed them: the window's frame
// (border and title bar included), its client area's size, and the work area of the
// screen (the desktop less task bars and docks).
ScreenBox FrameOf(HWND window);
ScreenBox WorkAreaOf(HWND window);

// Whether the window is a top-level window of its own to the window system: no owner, no
// modal state, a window of the normal kind, with its own task-bar button.
bool IsOrdinaryTopLevelWindow(HWND window, std::string& why);

// The modal dialog in front, or nullptr; and ending one with `result`, whatever it does.
HWND ActiveModalDialog();
void EndModalDialog(HWND window, int result);

// Visible top-level windows of the process (titles): what a test must not leave behind.
std::vector<std::string> VisibleTopLevelWindows();

// The text of control `id` of a dialog window found on screen, in UTF-8; a multi-line
// edit's lines ended by CR LF.
std::string ControlTextOf(HWND window, int id);

// Starts this test program again as a second process that runs only the tests `filter`
// names, with `arguments` after its own (UTF-8, a file's name as the system names it) and
// the NAME=value entries of `environment` added to its environment; waits for it, and
// gives its exit status, or -1 when it did not run or end.
int RunThisTestProgram(const std::string& filter, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment);

// The main dialog, running modeless, with its controls; its tag's text in Windows-1252
// unless another page is asked for, whatever the system or the locale of the run.
class MainDialog {
public:
    explicit MainDialog(codepage::Page page = codepage::Page::Windows1252);
    ~MainDialog();
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    CTagToolDlg dlg;

    HWND Window() const { return dlg.GetSafeHwnd(); }

    // The info box's text with its lines ended by CR LF, as the report writes them.
    std::string InfoText() const;
    // An edit's text, in UTF-8.
    std::string Text(int id) const;

    int GenreCount() const;
    std::string GenreText(int item) const;
    int GenreIndex() const;  // -1 when nothing is selected
    std::string GenreShown() const;
    // Selects `item` as a person does, so the dialog is told of the change.
    void ChooseGenre(int item);

    // Replaces the text of an edit the way a person does: select all, then type.
    void Retype(int id, const std::string& text);
    // Types `text` key by key at the end of the edit's text.
    void TypeInto(int id, const std::string& text);
    // Pastes `text` into the edit from the clipboard, at its caret.
    void Paste(int id, const std::string& text);
    // Drops files on the dialog as a file manager does, their paths as the file system
    // names them.
    void Drop(const std::vector<std::string>& paths);
    void Press(int id, Key key);
    void Click(int id);
    // The identifier of the control with the keyboard focus, or 0.
    int FocusedId() const;

    // The text of every edit and the genre selection, to see that nothing changed.
    std::vector<std::string> Snapshot() const;

#ifndef _WIN32
    QLineEdit* Edit(int id) const;
    QPlainTextEdit* Info() const;
    QComboBox* Genre() const;
    QPushButton* Button(int id) const;
#endif
};

// Watches for modal dialogs while it lives; each one that shows is recorded and handed
// to `answer`, which is to close it. A dialog that `answer` leaves open is ended by the
// watcher (and the test fails), so that no modal loop can strand a test.
class ModalWatcher {
public:
    struct Seen {
        std::string caption;
        std::vector<std::string> labels;
        int width = 0;  // the client area, in pixels
        int height = 0;
        ScreenBox frame;  // where it opened
        ScreenBox area;   // the work area of its screen
    };

    explicit ModalWatcher(std::function<void(HWND)> answer);
    ~ModalWatcher();
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    std::vector<Seen> seen;

    // Called by the implementation's timer.
    void Look();

private:
    // Timer ticks (10 ms apart) a dialog may stay open after its answer.
    static constexpr int kTicksToClose = 200;
    struct Timer;
    std::function<void(HWND)> m_answer;
    HWND m_last = nullptr;
    int m_ticksOpen = 0;
    std::unique_ptr<Timer> m_timer;
};

void ClickOk(HWND window);

// How a file that exists becomes one nobody may write, each as it happens on a system.
enum class Unwritable {
    Immutable,          // Linux: chattr +i (root, on ext4 and the like)
    ReadOnlyMount,      // Linux: on a file system mounted read-only (root)
    ReadOnlyAttribute,  // Windows: the read-only attribute
    InUse,              // both: held open for reading by another program, as a player does
};
constexpr Unwritable kUnwritableWays[] = {Unwritable::Immutable, Unwritable::ReadOnlyMount,
                                          Unwritable::ReadOnlyAttribute, Unwritable::InUse};
const char* NameOf(Unwritable how);

// A real file holding `bytes` that cannot be written, made so in one of those ways while
// this lives; writable again afterwards, so that its folder can go. Where this system or
// this user cannot make it so, WhyNot says why (and the path names no file).
class UnwritableFile {
public:
    UnwritableFile(const fixtures::TempDir& dir, const fixtures::Bytes& bytes, Unwritable how);
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;
    ~UnwritableFile();

    const std::string& Path() const { return m_path; }
    const std::string& WhyNot() const { return m_whyNot; }

private:
    // Makes the file in the way asked for on this system, or says why it cannot.
    void Make(const fixtures::TempDir& dir, const fixtures::Bytes& bytes, Unwritable how);

    std::string m_path;
    std::string m_whyNot;
    std::function<void()> m_undo;
};

}  // namespace apptest
