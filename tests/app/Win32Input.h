// SPDX-License-Identifier: MIT
#pragma once
// The Win32 API as the dialog tests call it (Windows builds only). Like the layer's own
// Native.h, it names nothing of <windows.h>, so that the harness, which holds the shared
// headers, can include it; Win32Input.cpp alone includes <windows.h>. Texts and paths
// are UTF-8, as the layer's; the calls are the wide ("W") ones.

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
struct HDROP__;

namespace win32test {

using Hwnd = HWND__*;

// Delivers every pending message, keyboard messages through the dialog manager of the
// dialog they are for (IsDialogMessageW), as a program's message loop does.
void Pump();

std::string Text(Hwnd window);
std::vector<std::string> StaticTexts(Hwnd window);
Hwnd Item(Hwnd window, int id);
// The button's own click (BM_CLICK: press and release), which notifies its dialog.
void Click(Hwnd button);
// `key` pressed and released on `control`, which gets the focus first: WM_KEYDOWN and
// WM_KEYUP through the dialog manager, their WM_CHAR included.
void PressKey(Hwnd control, unsigned virtualKey);
// Text typed into `control`, a character at a time: WM_CHAR with its UTF-16 unit (two,
// one after the other, for a character past U+FFFF), each delivered before the next.
void TypeText(Hwnd control, const std::string& text);
// `text` put on the clipboard and pasted into `edit` (WM_PASTE, as Ctrl+V and the
// edit's menu do); false when the clipboard could not be had.
bool Paste(Hwnd edit, const std::string& text);
void SelectAll(Hwnd edit);
void SystemCommand(Hwnd window, unsigned command);
void ClientSize(Hwnd window, int& width, int& height);
// GetWindowRect; the work area SystemParametersInfo gives (SPI_GETWORKAREA), which lies
// within the desktop window's rectangle: left, top, width, height.
void WindowRect(Hwnd window, int& x, int& y, int& width, int& height);
void WorkArea(int& x, int& y, int& width, int& height);
// The window's owner (GetWindow with GW_OWNER), and whether it has WS_EX_APPWINDOW.
Hwnd Owner(Hwnd window);
bool HasTaskBarButtonStyle(Hwnd window);
// The read-only attribute of a file, set or cleared; and whether the system refuses to
// open the file for writing.
bool SetReadOnly(const std::string& path, bool readOnly);
bool RefusesWriting(const std::string& path);
// The file opened for reading, sharing reading only; nullptr when it cannot be.
void* OpenForReading(const std::string& path);
void CloseFile(void* handle);
void DialogUnitsToPixels(Hwnd window, int cx, int cy, int& width, int& height);
Hwnd ModalDialog();
void EndModal(Hwnd window, int result);
std::vector<std::string> VisibleTopLevelWindows();
Hwnd Focus();
int ControlId(Hwnd control);

int ComboCount(Hwnd combo);
std::string ComboText(Hwnd combo, int item);
int ComboSelection(Hwnd combo);
// Selects `item` and tells the dialog, as the combo box does when the user picks it.
void ComboChoose(Hwnd combo, int item);
// The height of the open list with its box, in pixels.
int ComboDroppedHeight(Hwnd combo);
// The height of the closed box, and of one item of its list, in pixels.
int ComboFieldHeight(Hwnd combo);
int ComboItemHeight(Hwnd combo);
bool IsDropDownList(Hwnd combo);

// Icons as the window system holds them.
void* WindowIcon(Hwnd window, bool big);
void* ProgramIcon(int id, int size);
void IconSize(void* icon, int& width, int& height);
// WM_QUERYDRAGICON sent by the system's own SendMessageA.
void* QueryDragIcon(Hwnd window);

struct MenuItem {
    unsigned flags;
    unsigned id;
    std::string text;
};
std::vector<MenuItem> SystemMenu(Hwnd window);
// Opens the window's system menu from the keyboard (Alt+Space) and chooses the item
// whose text begins with `prefix`, by its position in the menu, with the arrow keys and
// Enter, as a person does. False when no such item exists.
bool ChooseFromSystemMenu(Hwnd window, const std::string& prefix);

// The control's name as the system's accessibility gives it to a screen reader
// (IAccessible::get_accName of its client object); "<none>" when it gives none.
std::string AccessibleName(Hwnd control);
// Whether the system's accessibility takes a name given by direct annotation (a scratch
// button's), and whether it names a drop-down list by the label before it (a scratch
// list's); why not, when it does not.
bool TakesAnnotatedNames(std::string& why);
bool NamesListsByTheirLabel(std::string& why);
// The text of the static control just before `control` in tab order, "" for none, and
// whether that one is shown.
std::string LabelBefore(Hwnd control, bool& shown);

std::string LoadStringResource(int id);
unsigned ActiveCodePage();
// The face name of the font the window's controls are drawn in (WM_GETFONT).
std::string FontFace(Hwnd window);

bool IsMinimized(Hwnd window);
// Invalidates the whole window and has it painted at once (WM_PAINT from the system).
void Repaint(Hwnd window);

// Writes what the screen shows of the window, its frame included, as a 24-bit BMP file.
bool SaveWindowPicture(Hwnd window, const std::string& path);

// Starts this program again (CreateProcessW), its command line its own name and then
// `arguments` as a command line holds them, with `variable` set to `value` in its environment; waits for
// it, a minute at the most, and gives its exit status, or -1 when it did not start or end.
int RunThisProgram(const std::string& arguments, const std::string& variable,
                   const std::string& value);
// The same with the NAME=value entries of `environment` set in its environment.
int RunThisProgram(const std::string& arguments, const std::vector<std::string>& environment);

// The files of a drop, as the shell hands them to a window (an HDROP of the wide form);
// release it with DragFinish.
HDROP__* MakeDrop(const std::vector<std::string>& files);
// Drops `files` on `window` as the shell does once a drag ends (WM_DROPFILES, posted).
void DropOn(Hwnd window, const std::vector<std::string>& files);

// A thread timer whose ticks arrive through the thread's message loop, whichever runs.
class Timer {
public:
    Timer(void (*tick)(void*), void* context, unsigned milliseconds);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

private:
    Hwnd m_window = nullptr;
    void (*m_tick)(void*);
    void* m_context;
    friend struct TimerAccess;
};

// Answers the system's own file dialog (GetOpenFileNameW), once it shows, with `path`
// typed into its name box and Open pressed; cancels it instead when it cannot.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(const std::string& path);

    bool answered = false;

private:
    static void Tick(void* context);
    std::string m_path;
    int m_ticks = 0;
    Timer m_timer;
};

}  // namespace win32test
