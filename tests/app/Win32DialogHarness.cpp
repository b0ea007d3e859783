// SPDX-License-Identifier: MIT
// The harness on the Win32 implementation: the window system's own messages to the real
// controls, keyboard messages through the dialog manager as a message loop delivers them.
#include "DialogHarness.h"

#include <gtest/gtest.h>

#include "Resource.h"
#include "Win32Input.h"

namespace apptest {

namespace {

// Windows' virtual-key codes.
unsigned VirtualKeyOf(Key key)
{
    switch (key) {
    case Key::Backspace:
        return 0x08;
    case Key::Delete:
        return 0x2E;
    case Key::End:
        return 0x23;
    case Key::Escape:
        return 0x1B;
    case Key::Return:
        return 0x0D;
    // F1 shares the branch of the default, so a Key without a case of its own is sent as F1 rather
    // than reported.
    case Key::F1:
    default:
        return 0x70;
    }
}

}  // namespace

void ProcessPendingEvents()
{
    win32test::Pump();
}

std::string WindowCaption(HWND window)
{
    return win32test::Text(window);
}

std::vector<std::string> StaticTexts(HWND window)
{
    return win32test::StaticTexts(window);
}

HWND ControlOf(HWND window, int id)
{
    return win32test::Item(window, id);
}

// Returns only after the button's handler has run. A click that opens a modal dialog therefore
// blocks here until something driven by a timer, such as ModalWatcher, ends that dialog.
void ClickButton(HWND window, int id)
{
    win32test::Click(win32test::Item(window, id));
}

void PressKeyIn(HWND window, Key key)
{
    // The key goes where a real keyboard would send it, to the focused control. The window itself
    // takes it only when no window of this thread has the focus.
    HWND focus = win32test::Focus();
    win32test::PressKey(focus != nullptr ? focus : window, VirtualKeyOf(key));
}

void ClickCloseBox(HWND window)
{
    // What a click on the close box sends.
    win32test::SystemCommand(window, SC_CLOSE);
}

void ClientSize(HWND window, int& width, int& height)
{
    win32test::ClientSize(window, width, height);
}

void DialogUnitsOf(HWND window, int cx, int cy, int& width, int& height)
{
    win32test::DialogUnitsToPixels(window, cx, cy, width, height);
}

ScreenBox FrameOf(HWND window)
{
    ScreenBox box;
    win32test::WindowRect(window, box.x, box.y, box.width, box.height);
    return box;
}

ScreenBox WorkAreaOf(HWND /*window*/)
{
    ScreenBox box;
    win32test::WorkArea(box.x, box.y, box.width, box.height);
    return box;
}

// Both properties are checked even when the first one fails, so that why names each reason at
// once.
bool IsOrdinaryTopLevelWindow(HWND window, std::string& why)
{
    if (win32test::Owner(window) != nullptr)
        why += " it has an owner;";
    if (!win32test::HasTaskBarButtonStyle(window))
        why += " it has no task-bar button (WS_EX_APPWINDOW);";
    // The verdict is read from the text, so why has to be empty on entry: a reason left in it from
    // an earlier call makes the answer false.
    return why.empty();
}

HWND ActiveModalDialog()
{
    return win32test::ModalDialog();
}

void EndModalDialog(HWND window, int result)
{
    win32test::EndModal(window, result);
}

std::vector<std::string> VisibleTopLevelWindows()
{
    return win32test::VisibleTopLevelWindows();
}

std::string ControlTextOf(HWND window, int id)
{
    return win32test::Text(win32test::Item(window, id));
}

// The filter goes into the command line unquoted and must hold no spaces; only the arguments are
// quoted. The result is that of RunThisProgram: the exit code, or -1 when the child could not be
// started or ran too long.
int RunThisTestProgram(const std::string& filter, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment)
{
    // Each argument quoted as the C runtime and CommandLineToArgvW split a command line.
    std::string commandLine = "--gtest_filter=" + filter;
    for (const std::string& argument : arguments) {
        std::string quoted = "\"";
        std::size_t backslashes = 0;
        for (const char c : argument) {
            // Backslashes are only counted at first, because their meaning depends on what
            // follows: they are literal unless the run ends at a quotation mark.
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Before a quotation mark the run is doubled and one more escapes the mark: x\"y has
            // one backslash there, so three are written, giving "x\\\"y". Before another character
            // the run is written as it was.
            quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            quoted += c;
        }
        quoted.append(backslashes * 2, '\\');
        commandLine += " " + quoted + "\"";
    }
    return win32test::RunThisProgram(commandLine, environment);
}

std::string MainDialog::InfoText() const
{
    return Text(IDC_INFO);
}

std::string MainDialog::Text(int id) const
{
    return win32test::Text(dlg.GetDlgItem(id));
}

int MainDialog::GenreCount() const
{
    return win32test::ComboCount(dlg.GetDlgItem(IDC_GENRE));
}

std::string MainDialog::GenreText(int item) const
{
    return win32test::ComboText(dlg.GetDlgItem(IDC_GENRE), item);
}

int MainDialog::GenreIndex() const
{
    return win32test::ComboSelection(dlg.GetDlgItem(IDC_GENRE));
}

std::string MainDialog::GenreShown() const
{
    // A drop-down list shows the selected item's text as its own.
    return win32test::Text(dlg.GetDlgItem(IDC_GENRE));
}

void MainDialog::ChooseGenre(int item)
{
    win32test::ComboChoose(dlg.GetDlgItem(IDC_GENRE), item);
}

void MainDialog::Retype(int id, const std::string& text)
{
    HWND edit = dlg.GetDlgItem(id);
    win32test::SelectAll(edit);
    // Typing replaces the selection with its first character, but an empty text types nothing, so
    // the selected text is removed with the Delete key instead.
    if (text.empty())
        win32test::PressKey(edit, VirtualKeyOf(Key::Delete));
    win32test::TypeText(edit, text);
}

void MainDialog::TypeInto(int id, const std::string& text)
{
    // One WM_CHAR per UTF-16 unit, each a change of its own, at the caret; the caret
    // goes to the end first, as after a click behind the text.
    HWND edit = dlg.GetDlgItem(id);
    win32test::PressKey(edit, VirtualKeyOf(Key::End));
    win32test::TypeText(edit, text);
}

void MainDialog::Paste(int id, const std::string& text)
{
    // A clipboard held by another program is recorded as a failure of the test, which then runs on
    // with the control unchanged.
    if (!win32test::Paste(dlg.GetDlgItem(id), text))
        ADD_FAILURE() << "the clipboard could not be had";
}

void MainDialog::Drop(const std::vector<std::string>& paths)
{
    win32test::DropOn(Window(), paths);
}

void MainDialog::Press(int id, Key key)
{
    win32test::PressKey(dlg.GetDlgItem(id), VirtualKeyOf(key));
}

void MainDialog::Click(int id)
{
    win32test::Click(dlg.GetDlgItem(id));
}

// Gives 0 when no window of this thread has the focus.
int MainDialog::FocusedId() const
{
    return win32test::ControlId(win32test::Focus());
}

// Keeps the Win32 timer out of ModalWatcher's declaration. Ticks arrive through whatever message
// loop is running, so Look is also called while a modal dialog's loop holds up the test.
struct ModalWatcher::Timer {
    explicit Timer(ModalWatcher* watcher)
        : timer([](void* context) { static_cast<ModalWatcher*>(context)->Look(); }, watcher, 10)
    {
    }
    win32test::Timer timer;
};

// Leaves m_whyNot alone when the file really refuses writing, and otherwise puts the reason there.
// What has to be taken back afterwards is kept in m_undo.
void UnwritableFile::Make(const fixtures::TempDir& dir, const fixtures::Bytes& bytes,
                          Unwritable how)
{
    if (how == Unwritable::InUse) {
        // Open for reading, sharing only reading, as a player holds a file it plays.
        m_path = dir.Write("in-use.mp3", bytes);
        void* handle = win32test::OpenForReading(m_path);
        if (handle == nullptr) {
            m_whyNot = "cannot hold the file open";
            return;
        }
        // The file stays held for as long as this handle is open, so the handle is closed by
        // m_undo and not here.
        m_undo = [handle] { win32test::CloseFile(handle); };
        // The state is tried out rather than assumed. m_undo is already set at this point, so the
        // handle can be closed even when the check fails.
        if (!win32test::RefusesWriting(m_path))
            m_whyNot = "the system lets a writer share the file with its reader";
        return;
    }
    if (how != Unwritable::ReadOnlyAttribute) {
        m_whyNot = "a Linux file system's own";
        return;
    }
    m_path = dir.Write("read-only.mp3", bytes);
    if (!win32test::SetReadOnly(m_path, true)) {
        m_whyNot = "cannot set the read-only attribute";
        return;
    }
    // The path is copied into the function, which thus needs nothing of this object. The attribute
    // has to go before the file can be deleted with DeleteFile, which refuses read-only files.
    m_undo = [path = m_path] { win32test::SetReadOnly(path, false); };
    if (!win32test::RefusesWriting(m_path))
        m_whyNot = "the system still lets this user write the read-only file";
}

// Defaulted here, where Timer is a complete type, as the unique_ptr needs that to delete it.
ModalWatcher::~ModalWatcher() = default;

// The timer gets this object's address, so the watcher must stay where it was built. No tick can
// come during construction, since ticks wait for a message loop.
ModalWatcher::ModalWatcher(std::function<void(HWND)> answer)
    : m_answer(std::move(answer)),
      m_timer(std::make_unique<Timer>(this))
{
}

}  // namespace apptest
