// SPDX-License-Identifier: MIT
#pragma once
// The Win32 API as this layer calls it (private to the layer). The shared headers give
// the dialogs their own DWORD, WM_ names, IDOK and MessageBox, which <windows.h> defines
// differently, so no file includes both: the files that implement the shared interface
// include this one, and only Native.cpp includes <windows.h>. Handles are the window
// system's own (HWND__ is the same type in both worlds); texts are UTF-8, a lone
// surrogate in its three-byte form, which Native.cpp turns into the UTF-16 of the wide
// functions and back without loss.

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
struct HDROP__;
struct HICON__;
struct HMENU__;
struct HDC__;

namespace native {

using Hwnd = HWND__*;

// WM_DESTROY, which the shared headers have no name for: sent to a window before its
// children go.
constexpr unsigned kDestroyMessage = 0x0002;

// What a dialog window built by this layer hands its messages to.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // WM_INITDIALOG: the window and its controls exist. True puts the focus on the first
    // tab stop.
    virtual bool OnInitDialog(Hwnd window) = 0;
    // Every later message of the window; CallDefault gives the dialog's own handling.
    virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) = 0;
    // WM_NCDESTROY: the window is gone.
    virtual void OnDestroyed() = 0;
};

// The host a dialog window of this layer hands its messages to; nullptr for any other
// window.
WindowHost* HostOf(Hwnd window);

// What an edit whose changes its dialog decides hands its messages to (SubclassEdit).
class EditHost {
public:
    virtual ~EditHost() = default;
    // Every message of the edit; CallEditDefault gives the edit's own handling.
    virtual std::intptr_t OnEditMessage(Hwnd edit, unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) = 0;
};

// Has every message of `edit` reach `host` first, until the edit goes; nullptr lets the
// edit have its messages again.
void SubclassEdit(Hwnd edit, EditHost* host);
std::intptr_t CallEditDefault(Hwnd edit, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam);
// The edit's text and its selection, asked of the edit's own handling.
std::string EditText(Hwnd edit);
void Selection(Hwnd edit, unsigned& start, unsigned& end);
// Puts back `text` and the selection from `start` to `end`, through the edit's own
// handling, and beeps as an edit does at a full field.
void RestoreEdit(Hwnd edit, const std::string& text, unsigned start, unsigned end);

// Starts the common controls; once per process.
void StartWindowSystem();

// A dialog from an in-memory DLGTEMPLATEEX (see Template.h), modal: returns the value
// given to EndModal, or -1 when the system could not build it.
std::intptr_t RunModal(const std::vector<std::uint16_t>& dialogTemplate, Hwnd owner,
                       WindowHost& host);
// Modeless: the window, shown if its template says so; nullptr on failure.
Hwnd CreateModeless(const std::vector<std::uint16_t>& dialogTemplate, Hwnd owner, WindowHost& host);
void EndModal(Hwnd window, std::intptr_t result);
void Destroy(Hwnd window);
void Hide(Hwnd window);
void Show(Hwnd window);
// Marks the window as a modal dialog (kAfxModalProperty).
void MarkModal(Hwnd window);
// Runs the thread's message loop until WM_QUIT.
void RunMessageLoop();
std::intptr_t CallDefault(Hwnd window, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam);

// The enabled top-level window of this thread that has the focus: the owner of a dialog
// started without one, as the system itself chooses.
Hwnd ActiveWindow();

Hwnd Item(Hwnd window, int id);
Hwnd Parent(Hwnd window);
int ControlId(Hwnd control);
std::string Text(Hwnd window);
void SetText(Hwnd window, const std::string& text);
bool IsVisible(Hwnd window);
bool IsMinimized(Hwnd window);
void ClientSize(Hwnd window, int& width, int& height);
// The window's frame on the screen, and the work area of the monitor that holds most of
// it: left, top, width, height.
void FrameRect(Hwnd window, int& x, int& y, int& width, int& height);
void WorkAreaOf(Hwnd window, int& x, int& y, int& width, int& height);
// Moves the window's frame to x, y, keeping its size, its place in the Z order and the
// activation.
void MoveTo(Hwnd window, int x, int y);
void Focus(Hwnd window);
void SelectAll(Hwnd edit);
bool IsEdit(Hwnd window);

// Icon `id` of the program's resources at `size` pixels; shared, never destroyed.
HICON__* LoadIconImage(int id, int size);
void SetWindowIcon(Hwnd window, bool big, HICON__* icon);

struct MenuItem {
    unsigned flags;  // MF_STRING or MF_SEPARATOR
    unsigned id;
    std::string text;
};
HMENU__* SystemMenu(Hwnd window, bool revert);
bool AppendMenuItem(HMENU__* menu, const MenuItem& item);
std::vector<MenuItem> MenuItems(HMENU__* menu);

// Painting of one WM_PAINT: BeginPaint and EndPaint.
struct Paint {
    Hwnd window = nullptr;
    HDC__* dc = nullptr;
    void* state = nullptr;  // the PAINTSTRUCT
};
Paint BeginPainting(Hwnd window);
void EndPainting(Paint& paint);
bool DrawIconAt(HDC__* dc, int x, int y, HICON__* icon);
void FillWithDialogColour(HDC__* dc, int left, int top, int right, int bottom);
// The sizes of the big and the small icon at the system's DPI (SM_CXICON, SM_CXSMICON).
int IconWidth();
int IconHeight();
int SmallIconWidth();
// The screen's dots per inch, as the system scales dialogs by (96 at 100 %).
int SystemDpi();

int ComboAdd(Hwnd combo, const std::string& text);
int ComboSetSelection(Hwnd combo, int index);
int ComboSelection(Hwnd combo);
int ComboCount(Hwnd combo);

// The wait cursor, then the arrow again.
void ShowWaitCursor();
void ShowArrowCursor();

int ShowMessageBox(Hwnd parent, const std::string& text, const std::string& caption, unsigned type);

struct OpenFileRequest {
    bool open = true;
    std::string filter;  // the double-NUL form
    std::string defaultExt;
    std::string fileName;
    std::uint32_t flags = 0;
    std::string title;
};
bool ChooseFile(Hwnd parent, const OpenFileRequest& request, std::string& path);

// The executable's file name without its directory and its ".exe".
std::string ExecutableName();
// The program's arguments, without the program's own name, from its UTF-16 command line.
std::vector<std::string> CommandLineArguments();

void AcceptFiles(Hwnd window, bool accept);
// The number of files of a drop, and the name of file `index`.
unsigned DropFileCount(HDROP__* drop);
std::string DropFile(HDROP__* drop, unsigned index);
void FinishDrop(HDROP__* drop);

// COM for the thread (the accessibility's annotations need it), from the session's start
// to its end.
void StartCom();
void EndCom();

// Gives `control` the accessible name `name` in place of its text, by the accessibility's
// direct annotation; false where the system offers none. ForgetAccessibleName takes it
// back, while the control still exists.
bool SetAccessibleName(Hwnd control, const std::string& name);
void ForgetAccessibleName(Hwnd control);

// Text of the template in the UTF-16 a template holds, from the layer's UTF-8.
std::u16string Widen(const std::string& text);

}  // namespace native
