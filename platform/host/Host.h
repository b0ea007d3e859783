// SPDX-License-Identifier: MIT
#pragma once
// The seam between the platform layer and a window system: everything an implementation
// provides, and nothing else. The layer's classes (CWinApp, CWnd, CDialog, the controls,
// the painting, the prompts) are written once, in platform/, over these functions;
// qt/ defines them over Qt 6 Widgets, win32/ over the Win32 API. Another window system is
// these functions written once more.
//
// Terms, for every function below:
// - A window handle is the host's own: a dialog window it made or one of that window's
//   controls, valid from WindowEvents::OnInitDialog until WindowEvents::OnDestroyed, or a
//   window it named itself (DefaultOwner, ActiveWindow). The layer passes no other, and
//   passes nullptr only where a function says so.
// - Texts are bytes, as the dialogs hold them: a control's text in its text form
//   (Resources.h: UTF-8, or the bytes of a file's name), names of files as the file
//   system names them (Linux: any bytes; Windows: UTF-8, a lone surrogate of a UTF-16
//   name in its three-byte form). A host converts them where it meets the window system
//   (Win32: to UTF-16 for the wide functions) and loses nothing of a name on the way.
// - Messages, commands, styles and answers are the layer's numbers (Afx.h), which are the
//   window system's well-known ones.
// - Everything runs on the thread that started the session.
// A host calls back into the layer only through WindowEvents and links nothing of it: the
// layer depends on the host, never the other way round.

#include <memory>
#include <string>
#include <vector>

#include "Afx.h"
#include "EditFilter.h"
#include "Prompts.h"
#include "Resources.h"

namespace host {

// ---- The process: start-up, the message loop, the command line ------------------------

// What the window system keeps running while the program uses it. Dialogs can be made
// while one lives.
class Session {
public:
    virtual ~Session() = default;
};

// Starts the window system's side of the process, once: Qt makes its application object,
// which takes its own options (-platform, -style, ...) out of argc and argv and keeps a
// reference to argc, so both must outlive the session; Win32 starts the common controls.
std::unique_ptr<Session> StartSession(int& argc, char* argv[]);

// Runs the thread's message loop until the program quits, for an application whose
// InitInstance asks for one.
void RunMessageLoop();

// The executable's file name without its folder and its ".exe": the application's name
// where the program gives none. Needs the session started.
std::string ExecutableName();

// The program's arguments without its own name, once the window system has taken its
// own options: on Linux the bytes the process was given, on Windows its UTF-16 command
// line (GetCommandLineW) in UTF-8, so that a file named there is the one named.
std::vector<std::string> CommandLineArguments();

// Whether an argument that begins with '/' is an option: true on Windows, whose programs
// take "/x" switches; false where such an argument is an absolute path.
bool SlashBeginsOption();

// ---- Dialog windows ---------------------------------------------------------------------

// What a dialog window of the host tells the layer. The layer's object outlives the
// window it is given to.
class WindowEvents {
public:
    // The window and its controls exist and are not shown yet (WM_INITDIALOG). True: the
    // host puts the focus on the first control that is a tab stop.
    virtual bool OnInitDialog(HWND window) = 0;

    // A message of the window system, in the layer's terms:
    //   WM_COMMAND        a control's notification (BN_CLICKED, EN_CHANGE) or the command
    //                     of a key (Enter: the default button's; Esc: IDCANCEL; the help
    //                     key: ID_HELP), wParam as MakeCommandParam packs it. Notifications
    //                     that arrive while the dialog exchanges its data are dropped.
    //   WM_SYSCOMMAND     a command of the system menu or the title bar (the close box:
    //                     SC_CLOSE), wParam the command
    //   WM_CLOSE
    //   WM_PAINT          lParam: what this host's DefaultProcessing needs to paint
    //   WM_DROPFILES      wParam: the HDROP, valid until FinishDrop
    //   WM_QUERYDRAGICON  answered through DragIconAnswer
    // What no handler takes comes back to the host through DefaultProcessing.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // The window is gone (WM_NCDESTROY): its handle and its controls' are no longer valid.
    virtual void OnDestroyed() = 0;

protected:
    ~WindowEvents() = default;
};

// Runs `dialog` modally, owned by `owner` (nullptr: by no window). The host builds the
// window and its controls from the template, in tab order, each control at its place in
// dialog units of the template's font and with its style (icon controls show their
// picture from `resources`) and with the accessible name the template gives it; the
// window keeps the template's size and takes no resizing. It calls events.OnInitDialog,
// shows the window, and runs its modal loop until EndDialog. A dialog with an owner
// keeps the user from the owner meanwhile; one without is a top-level window like any
// other to the window system (no modal state, nothing it belongs to), as a window
// system's modal loop leaves a dialog without an owner. Returns once the window is
// destroyed (events.OnDestroyed has run); false when the window system could not build
// it.
bool RunModalDialog(const DialogTemplate& dialog, const ResourceTable& resources, HWND owner,
                    WindowEvents& events);

// The same, modeless: builds the window, calls events.OnInitDialog, shows it and returns
// it at once; nullptr when the window system could not build it. It lives until
// DestroyWindow.
HWND CreateModelessDialog(const DialogTemplate& dialog, const ResourceTable& resources, HWND owner,
                          WindowEvents& events);

// Ends the dialog: a modal one's loop ends with `result` (RunModalDialog then destroys
// it), a modeless one is hidden.
void EndDialog(HWND window, int result);

// Destroys the window and its controls; events.OnDestroyed runs before it returns.
void DestroyWindow(HWND window);

// The owner the window system gives a dialog started without one: the active window
// (Qt: the modal dialog in front), or nullptr.
HWND DefaultOwner();

// The window system's own processing of a message that no handler took (CWnd::Default).
// `fromSystem`: the message came through WindowEvents::OnMessage, not from the program's
// CWnd::SendMessage. False, with `result` untouched, leaves the message to the layer's
// own defaults: WM_CLOSE as Cancel, WM_SETICON and WM_ICONERASEBKGND, 0 for the rest. A
// host must give back those three, and WM_QUERYDRAGICON, when the program sent them,
// since their parameters and answers are then the layer's own icons and device contexts.
bool DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool fromSystem,
                       LRESULT& result);

// The answer to the window system's own WM_QUERYDRAGICON when a handler answered it with
// `icon`, in the system's form (Win32: the handle of the icon's big image). A host whose
// system never asks gives `icon` back as it is.
LRESULT DragIconAnswer(const IconResource* icon);

// Whether the window is shown, and whether it is minimized (shown as its icon).
bool IsVisible(HWND window);
bool IsMinimized(HWND window);

// The client area in pixels; its left and top are 0.
PixelRect ClientRect(HWND window);

// The window's frame on the screen in pixels, its border and title bar included (before
// the window is first shown: as well as the window system can tell).
PixelRect WindowRect(HWND window);

// The work area of the screen that holds the window: the screen less the task bars and
// docks, in pixels.
PixelRect WorkArea(HWND window);

// Moves the window's frame so that its top-left corner is at x, y on the screen.
void MoveWindow(HWND window, int x, int y);

// ---- Controls -----------------------------------------------------------------------------

// Control `id` of the dialog window `window`, or nullptr.
HWND DialogItem(HWND window, int id);

// The text of control `id` in its text form; a multi-line edit's lines end in CR LF.
std::string ControlText(HWND window, int id);

// Sets it as a program does: an edit shows the start of the text, and notifies the change
// (EN_CHANGE) like any other.
void SetControlText(HWND window, int id, const std::string& text);

// Whether control `id` shows `text` already, compared in the form the control holds, so
// that an exchange sets only what changed.
bool ControlShows(HWND window, int id, const std::string& text);

// Puts the keyboard focus into `control` and selects an edit's text: where the user is
// sent when an exchange fails.
void FocusAndSelect(HWND control);

// Has `filter` decide every change the user makes to the edit `edit` from now on
// (EditFilter.h): a refused change is not made, the edit keeps its text and its
// selection, the window system beeps, and no EN_CHANGE is sent. nullptr: the edit takes
// everything again. The filter outlives the window or is replaced first.
void SetEditFilter(HWND edit, const CEditFilter* filter);

// A drop-down list (a ControlKind::ComboBox control): AddString appends `text`
// (UTF-8; the list is never sorted), keeps the selection, and returns the new
// item's index; SetSelection selects `index`, and clears the selection for -1 or an index
// past the end, returning CB_ERR then; Selection is the selected index or CB_ERR; Count
// the number of items.
int ComboAddString(HWND combo, const std::string& text);
int ComboSetSelection(HWND combo, int index);
int ComboSelection(HWND combo);
int ComboCount(HWND combo);

// ---- Icons and the system menu -------------------------------------------------------------

// The window's icons: the big one's 32x32 image stands for the window in the task
// switcher, the small one's 16x16 image in its title bar; nullptr for none of that size.
void SetWindowIcons(HWND window, const IconResource* big, const IconResource* small);

// The size of a big icon on this screen (SM_CXICON, SM_CYICON).
void BigIconSize(int& width, int& height);

// The window's own system menu, read into `items`: the system's entries (the close command
// among them), then what the program appended. `revert` first puts back the system's
// entries alone. False when the window has none (its template has no WS_SYSMENU). The
// host shows the menu where its system does, or, where the system keeps the window menu
// to itself (Linux window managers), on a right click on the dialog's background,
// Alt+Space, Shift+F10 and the Menu key; its commands come back as WM_SYSCOMMAND, once
// the menu has closed.
bool SystemMenu(HWND window, bool revert, std::vector<MenuItem>& items);
bool AppendToSystemMenu(HWND window, const MenuItem& item);

// ---- Painting -------------------------------------------------------------------------------

// A paint of a window in progress, from BeginPainting to EndPainting, which frees it.
// BeginPainting takes the window while it handles WM_PAINT; for nullptr (no window, or
// none painting) it gives nullptr.
struct Painting;
Painting* BeginPainting(HWND window);
void EndPainting(Painting* painting);

// Draws the big image of `icon` with its top-left corner at x, y.
bool DrawIcon(Painting* painting, int x, int y, const IconResource* icon);

// Fills `rect` with the dialog's background colour.
void FillBackground(Painting* painting, const PixelRect& rect);

// ---- Files dropped on a window --------------------------------------------------------------

// Whether local files dropped anywhere on the window reach it as WM_DROPFILES, once the
// drag has ended and as a copy (the files stay where they are).
void AcceptFiles(HWND window, bool accept);

// The names of the files of a drop, as the file system names them.
std::vector<std::string> DroppedFiles(HDROP drop);

// Releases what the drop holds; the handle is invalid afterwards.
void FinishDrop(HDROP drop);

// ---- Prompts and the cursor ------------------------------------------------------------------

// The active window, or nullptr: the parent of a message box.
HWND ActiveWindow();

// A modal message box over `parent` (nullptr: none) with the MB_ buttons and icon of
// `type`; the button pressed (IDOK, IDCANCEL, IDYES, IDNO). Escape is Cancel where the
// box has it, else its only button. `text` and `caption` are in the file-name form: a
// message may name a file.
int ShowMessageBox(HWND parent, const std::string& text, const std::string& caption, UINT type);

// The modal file dialog of `request` over `parent` (nullptr: none), offering `filters`
// (its filter string read into pairs) in their order, the first chosen. Without
// OFN_FILEMUSTEXIST a typed name of a file that does not exist is taken. True, with the
// full path as the file system names it, when the user chose a file.
bool ChooseFile(HWND parent, const FileDialogRequest& request,
                const std::vector<FileFilter>& filters, std::string& path);

// The wait cursor, until RestoreCursor puts back the one before.
void ShowWaitCursor();
void RestoreCursor();

}  // namespace host
