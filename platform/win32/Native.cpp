// SPDX-License-Identifier: MIT
// The one file of the layer that includes <windows.h>: each function is a thin call of
// the Win32 API in its wide ("W") form, the layer's UTF-8 texts converted at the call
// (Utf16.h), so that no text passes through the ANSI code page: a file's name, a typed
// character and a tag's text arrive whole whatever the system's code page.
#include "Native.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
// The annotation service's class and interface identifiers, defined here.
#include <initguid.h>

#include <oleacc.h>

#include <cstdlib>

#include "Utf16.h"

#include "NativeStyles.h"
#include "Win32Host.h"

namespace nativestyle {

// Code that does without <windows.h> uses these constants; one that differed from the system's
// value would stop the build here.
static_assert(kChild == WS_CHILD && kPopup == WS_POPUP && kVisible == WS_VISIBLE);
static_assert(kCaption == WS_CAPTION && kBorder == WS_BORDER && kVScroll == WS_VSCROLL);
static_assert(kSysMenu == WS_SYSMENU && kThickFrame == WS_THICKFRAME);
static_assert(kGroup == WS_GROUP && kTabStop == WS_TABSTOP);
static_assert(kMinimizeBox == WS_MINIMIZEBOX && kMaximizeBox == WS_MAXIMIZEBOX);
static_assert(kSetFont == DS_SETFONT && kModalFrame == DS_MODALFRAME);
static_assert(kExAppWindow == WS_EX_APPWINDOW);
static_assert(kEditAutoHScroll == ES_AUTOHSCROLL && kEditMultiLine == ES_MULTILINE);
static_assert(kEditReadOnly == ES_READONLY && kEditWantReturn == ES_WANTRETURN);
static_assert(kButtonPush == BS_PUSHBUTTON && kButtonDefPush == BS_DEFPUSHBUTTON);
static_assert(kComboDropDownList == CBS_DROPDOWNLIST && kComboSort == CBS_SORT);
static_assert(kStaticLeft == SS_LEFT && kStaticIcon == SS_ICON);
static_assert(kStaticNoPrefix == SS_NOPREFIX);

}  // namespace nativestyle

// CDialogWindow::OnMessage switches on this constant to catch WM_DESTROY.
static_assert(native::kDestroyMessage == WM_DESTROY);

namespace native {

namespace {

// The window property that holds the dialog's own window procedure, replaced by
// SubclassProc so that every message reaches the host first.
constexpr const wchar_t* kOriginalProc = L"Quorvane.OriginalProc";
// The same for an edit whose changes its dialog decides (SubclassEdit).
constexpr const wchar_t* kOriginalEditProc = L"Quorvane.OriginalEditProc";
// Holds the EditHost pointer, not owned; null while the edit has no filter.
constexpr const wchar_t* kEditHost = L"Quorvane.EditHost";

// Null for a window SubclassProc was never put on, or has already let go of.
WNDPROC OriginalOf(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetPropW(window, kOriginalProc));
}

std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    if (!utf16::FromUtf8(text, wide)) {
        // Not the program's own text, which no caller passes: its ASCII as it is, every
        // other byte as U+FFFD.
        wide.clear();
        // One bad byte sends the whole text this way, so valid sequences are lost too: a two-byte
        // letter elsewhere in it becomes two U+FFFD.
        for (const char c : text)
            wide += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'\uFFFD';
    }
    return wide;
}

// The length counts UTF-16 units, so the text needs no closing zero.
std::string Narrow(const wchar_t* text, std::size_t length)
{
    return utf16::ToUtf8(std::wstring_view(text, length));
}

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both are read before the branch below removes the places they are kept in.
    WindowHost* host = HostOf(window);
    const WNDPROC original = OriginalOf(window);
    if (message == WM_NCDESTROY) {
        // The window is going: give it back its own procedure and forget the host.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(window, kOriginalProc);
        RemovePropA(window, kAfxModalProperty);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The host may delete itself in this call, so it is not used again; the original procedure
        // was read earlier and still gets the window's last message.
        if (host != nullptr)
            host->OnDestroyed();
        return CallWindowProcW(original, window, message, wParam, lParam);
    }
    if (host == nullptr)
        return CallWindowProcW(original, window, message, wParam, lParam);
    // The original procedure is not called from here: a host that wants the default handling calls
    // CallDefault.
    return host->OnMessage(message, wParam, lParam);
}

// The dialog procedure: only WM_INITDIALOG is ours here; from then on SubclassProc sees
// every message first, and FALSE lets the dialog manager handle the rest.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM /*wParam*/, LPARAM lParam)
{
    // Messages sent before WM_INITDIALOG, such as the one that sets the font, arrive while there
    // is no host yet.
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* host = reinterpret_cast<WindowHost*>(lParam);
    // The host and the original procedure must both be in place before the procedure is swapped,
    // because SubclassProc looks them up from its first message on.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
    SetPropW(window, kOriginalProc, reinterpret_cast<HANDLE>(original));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    // TRUE lets the dialog manager focus the first tab stop; FALSE keeps the focus the host has
    // set.
    return host->OnInitDialog(window) ? TRUE : FALSE;
}

// The system wants a template on a four-byte boundary, which the vector's heap block gives.
LPCDLGTEMPLATEW TemplateOf(const std::vector<std::uint16_t>& words)
{
    return reinterpret_cast<LPCDLGTEMPLATEW>(words.data());
}

EditHost* EditHostOf(HWND edit)
{
    // The property gives back a plain void pointer, so it must have been stored as an EditHost
    // pointer, as SubclassEdit does: in a class with two bases, the address of another base would
    // be wrong.
    return static_cast<EditHost*>(GetPropW(edit, kEditHost));
}

WNDPROC OriginalEditProcOf(HWND edit)
{
    return reinterpret_cast<WNDPROC>(GetPropW(edit, kOriginalEditProc));
}

// Every message of an edit whose changes its dialog decides goes to that dialog's host
// first, which calls CallEditDefault for the edit's own handling.
LRESULT CALLBACK EditSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC original = OriginalEditProcOf(edit);
    EditHost* host = EditHostOf(edit);
    // The host is not told. CDialogWindow clears its entries in OnDestroyed, which comes after its
    // controls are gone.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(edit, kOriginalEditProc);
        RemovePropW(edit, kEditHost);
        return CallWindowProcW(original, edit, message, wParam, lParam);
    }
    if (host == nullptr)
        return CallWindowProcW(original, edit, message, wParam, lParam);
    return host->OnEditMessage(edit, message, wParam, lParam);
}

}  // namespace

WindowHost* HostOf(HWND window)
{
    // Any window may use GWLP_USERDATA for something else; only the property shows that the value
    // is a host of this layer.
    if (OriginalOf(window) == nullptr)
        return nullptr;
    return reinterpret_cast<WindowHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void StartWindowSystem()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

// Returns when EndModal is called, with the result given there, or -1 if the dialog could not be
// made. The host travels to DialogProc as the lParam of WM_INITDIALOG and must live until the
// window is gone.
std::intptr_t RunModal(const std::vector<std::uint16_t>& dialogTemplate, Hwnd owner,
                       WindowHost& host)
{
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), TemplateOf(dialogTemplate), owner,
                                   &DialogProc, reinterpret_cast<LPARAM>(&host));
}

// WM_INITDIALOG has been handled by the time this returns. The result is null on failure, and
// messages then depend on the thread's own loop.
Hwnd CreateModeless(const std::vector<std::uint16_t>& dialogTemplate, Hwnd owner, WindowHost& host)
{
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), TemplateOf(dialogTemplate), owner,
                                      &DialogProc, reinterpret_cast<LPARAM>(&host));
}

// For modal dialogs only. The window is not destroyed inside this call but once the dialog's loop
// regains control, so the calling handler can still use it.
void EndModal(Hwnd window, std::intptr_t result)
{
    ::EndDialog(window, result);
}

void Destroy(Hwnd window)
{
    ::DestroyWindow(window);
}

void Hide(Hwnd window)
{
    ShowWindow(window, SW_HIDE);
}

void MarkModal(Hwnd window)
{
    // The value only has to be something other than null, since the property's presence is the
    // mark. SubclassProc removes it with the window.
    SetPropA(window, kAfxModalProperty, reinterpret_cast<HANDLE>(1));
}

void Show(Hwnd window)
{
    ShowWindow(window, SW_SHOW);
}

void RunMessageLoop()
{
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; comparing with zero ends the loop on
    // both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::intptr_t CallDefault(Hwnd window, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam)
{
    // Without a saved procedure, as after WM_NCDESTROY has been handled, the system's general
    // default stands in.
    const WNDPROC original = OriginalOf(window);
    if (original == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(original, window, message, wParam, lParam);
}

Hwnd ActiveWindow()
{
    return GetActiveWindow();
}

Hwnd Item(Hwnd window, int id)
{
    return window != nullptr ? GetDlgItem(window, id) : nullptr;
}

Hwnd Parent(Hwnd window)
{
    return GetParent(window);
}

int ControlId(Hwnd control)
{
    return GetDlgCtrlID(control);
}

// The reported length can exceed the real one, so the count actually copied decides. For "Save"
// the length is 4, the buffer 5 with the closing zero, and 4 units are converted.
std::string Text(Hwnd window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return std::string();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    return Narrow(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

// A subclassed edit receives this like any other message, through its host; RestoreEdit is the way
// around it.
void SetText(Hwnd window, const std::string& text)
{
    SetWindowTextW(window, Wide(text).c_str());
}

bool IsVisible(Hwnd window)
{
    return IsWindowVisible(window) != FALSE;
}

bool IsMinimized(Hwnd window)
{
    return IsIconic(window) != FALSE;
}

void ClientSize(Hwnd window, int& width, int& height)
{
    RECT rect{};
    ::GetClientRect(window, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void FrameRect(Hwnd window, int& x, int& y, int& width, int& height)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    x = rect.left;
    y = rect.top;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void WorkAreaOf(Hwnd window, int& x, int& y, int& width, int& height)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT area{};
    // The monitor nearest the window is used even if the window lies off every screen; the primary
    // work area serves if it cannot be read. Coordinates are of the whole desktop: an area from
    // 1920 to 3840 gives x 1920 and width 1920.
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        area = info.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    x = area.left;
    y = area.top;
    width = area.right - area.left;
    height = area.bottom - area.top;
}

void MoveTo(Hwnd window, int x, int y)
{
    // The two zeros are a size that SWP_NOSIZE makes the system ignore; stacking order and
    // activation stay as they are too.
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Focus(Hwnd window)
{
    SetFocus(window);
}

void SelectAll(Hwnd edit)
{
    // From 0 to -1 means the whole text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

// The positions come back through pointers because the message's return value has only 16 bits for
// each.
void Selection(Hwnd edit, unsigned& start, unsigned& end)
{
    DWORD from = 0;
    DWORD to = 0;
    const WNDPROC original = OriginalEditProcOf(edit);
    // Asked of the edit's own procedure: its host may be in the middle of a message.
    if (original != nullptr)
        CallWindowProcW(original, edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                        reinterpret_cast<LPARAM>(&to));
    else
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                     reinterpret_cast<LPARAM>(&to));
    start = from;
    end = to;
}

bool IsEdit(Hwnd window)
{
    // A longer class name is cut to 15 characters, which still cannot equal "Edit". Case is
    // ignored, as in class names generally.
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return lstrcmpiW(name, L"Edit") == 0;
}

void SubclassEdit(Hwnd edit, EditHost* host)
{
    if (host == nullptr) {
        // The subclass procedure stays in place and passes everything through, so a message
        // already under way still finds the original procedure.
        SetPropW(edit, kEditHost, nullptr);
        return;
    }
    SetPropW(edit, kEditHost, host);
    // A second subclassing would save EditSubclassProc as the original, and the edit would then
    // call itself without end. Changing the host is enough.
    if (OriginalEditProcOf(edit) != nullptr)
        return;
    const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    SetPropW(edit, kOriginalEditProc, reinterpret_cast<HANDLE>(original));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassProc));
}

std::intptr_t CallEditDefault(Hwnd edit, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam)
{
    // Only for an edit SubclassEdit has taken over: unlike CallDefault, this has no fallback when
    // no procedure was saved.
    return CallWindowProcW(OriginalEditProcOf(edit), edit, message, wParam, lParam);
}

// Gets its result as Text does, but asks the edit's own procedure, so that reading the text does
// not reach the host as another message.
std::string EditText(Hwnd edit)
{
    const auto length = static_cast<int>(CallEditDefault(edit, WM_GETTEXTLENGTH, 0, 0));
    if (length <= 0)
        return std::string();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = static_cast<int>(CallEditDefault(
        edit, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data())));
    return Narrow(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void RestoreEdit(Hwnd edit, const std::string& text, unsigned start, unsigned end)
{
    const std::wstring wide = Wide(text);
    // The text goes first, because setting it moves the caret to the start. The edit may still
    // notify its dialog of this change, which is why Settle marks it as in a message meanwhile.
    CallEditDefault(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    CallEditDefault(edit, EM_SETSEL, start, end);
    MessageBeep(MB_OK);
}

// LR_SHARED leaves the icon with the system, so callers must not destroy it. Null if the program
// has no such icon.
HICON__* LoadIconImage(int id, int size)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, size, size, LR_SHARED));
}

void SetWindowIcon(Hwnd window, bool big, HICON__* icon)
{
    SendMessageW(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// With revert the system restores the standard menu and returns null; the menu to read or extend
// takes a second call without it.
HMENU__* SystemMenu(Hwnd window, bool revert)
{
    return GetSystemMenu(window, revert ? TRUE : FALSE);
}

bool AppendMenuItem(HMENU__* menu, const MenuItem& item)
{
    const std::wstring text = Wide(item.text);
    // A separator has no text, whatever the item carries.
    const wchar_t* shown = (item.flags & MF_SEPARATOR) != 0 ? nullptr : text.c_str();
    return AppendMenuW(menu, item.flags, item.id, shown) != FALSE;
}

std::vector<MenuItem> MenuItems(HMENU__* menu)
{
    std::vector<MenuItem> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        wchar_t text[256] = {};
        info.dwTypeData = text;
        // One unit of the buffer is kept for the closing zero; a longer text is cut.
        info.cch = 255;
        // An entry that cannot be read is left out, so the list may be shorter than the menu.
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        // Whatever is no separator comes out as a plain string item; a checked or greyed state is
        // not asked for and is lost.
        items.push_back(
            {separator ? static_cast<unsigned>(MF_SEPARATOR) : static_cast<unsigned>(MF_STRING),
             info.wID, separator ? std::string() : Narrow(text, std::wcslen(text))});
    }
    return items;
}

Paint BeginPainting(Hwnd window)
{
    Paint paint;
    // On the heap because it must last until EndPainting, which takes it back through an untyped
    // pointer. Each BeginPainting needs its EndPainting, or the structure leaks and the paint is
    // never closed.
    auto* state = new PAINTSTRUCT{};
    paint.window = window;
    paint.dc = BeginPaint(window, state);
    paint.state = state;
    return paint;
}

void EndPainting(Paint& paint)
{
    auto* state = static_cast<PAINTSTRUCT*>(paint.state);
    if (state != nullptr)
        EndPaint(paint.window, state);
    delete state;
    // With both members cleared, a second call finds nothing to end or delete.
    paint.state = nullptr;
    paint.dc = nullptr;
}

bool DrawIconAt(HDC__* dc, int x, int y, HICON__* icon)
{
    return ::DrawIcon(dc, x, y, icon) != FALSE;
}

void FillWithDialogColour(HDC__* dc, int left, int top, int right, int bottom)
{
    // The right and bottom edges are not painted: 0 to 10 fills pixels 0 to 9. The brush is the
    // system's and must not be deleted.
    const RECT rect{left, top, right, bottom};
    FillRect(dc, &rect, GetSysColorBrush(COLOR_3DFACE));
}

int IconWidth()
{
    return ::GetSystemMetrics(SM_CXICON);
}

int IconHeight()
{
    return ::GetSystemMetrics(SM_CYICON);
}

int SmallIconWidth()
{
    return ::GetSystemMetrics(SM_CXSMICON);
}

// Dots per inch of the screen, where 96 is a scale of 100% and 144 is 150%. 96 is also the answer
// when no screen context can be had.
int SystemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    return dpi;
}

// Gives the new item's index, which in a sorted list need not be the last, or a negative value on
// failure.
int ComboAdd(Hwnd combo, const std::string& text)
{
    const std::wstring wide = Wide(text);
    return static_cast<int>(
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

// An index of -1 clears the selection, and the system then answers CB_ERR although nothing failed.
int ComboSetSelection(Hwnd combo, int index)
{
    return static_cast<int>(SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int ComboSelection(Hwnd combo)
{
    return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

int ComboCount(Hwnd combo)
{
    return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
}

void ShowWaitCursor()
{
    // Lasts only until a window next sets its own cursor, usually at the next mouse move.
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));  // a system cursor by number: no text
}

void ShowArrowCursor()
{
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

int ShowMessageBox(Hwnd parent, const std::string& text, const std::string& caption, unsigned type)
{
    return MessageBoxW(parent, Wide(text).c_str(), Wide(caption).c_str(), type);
}

bool ChooseFile(Hwnd parent, const OpenFileRequest& request, std::string& path)
{
    // Room for the longest path the system has (32767 characters and a zero); the system
    // says when a name does not fit.
    constexpr std::size_t kLongestPath = 32768;
    std::wstring buffer(kLongestPath, L'\0');
    const std::wstring proposed = Wide(request.fileName);
    // A proposal too long is cut one unit short of the buffer, so a closing zero always remains.
    proposed.copy(buffer.data(), buffer.size() - 1);
    // The system reads pairs of description and pattern separated by zeros and ended by an extra
    // one, so the request's text must hold its zeros inside. This and the next two strings are
    // locals because the structure below only points at them.
    const std::wstring filter = Wide(request.filter);
    const std::wstring defaultExt = Wide(request.defaultExt);
    const std::wstring title = Wide(request.title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = parent;
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    // Filters are counted from 1, so this preselects the first.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.Flags = request.flags | OFN_EXPLORER;
    const BOOL chosen = request.open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    // Cancelling and failing look the same to the caller, and path keeps its old value in both
    // cases.
    if (!chosen)
        return false;
    path = Narrow(buffer.c_str(), std::wcslen(buffer.c_str()));
    return true;
}

std::string ExecutableName()
{
    // Doubling goes 260, 520, 1040 and so on to 33280, where the size limit ends the loop even if
    // the path still did not fit.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    // A longer path than the buffer holds is cut; the buffer grows until it fits.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())))
               >= path.size()
           && path.size() < 32768)
        path.resize(path.size() * 2);
    // A length equal to the buffer's size means a cut path, and 0 means failure; both give an
    // empty name.
    std::string name = Narrow(path.data(), length < path.size() ? length : 0);
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    // Only this ending is removed, in any case: "Tool.EXE" becomes "Tool", while "tool.v2" stays
    // whole.
    if (dot != std::string::npos && lstrcmpiA(name.c_str() + dot, ".exe") == 0)
        name.erase(dot);
    return name;
}

std::vector<std::string> CommandLineArguments()
{
    // The command line as Windows keeps it, in UTF-16, split by the system's rules: the
    // C runtime's __argv has it in the ANSI code page, with look-alikes ("best fit") or
    // '?' for what that lacks.
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* const argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr)
        return arguments;
    // Starts at 1 because the first entry is the program itself.
    for (int i = 1; i < count; ++i)
        arguments.push_back(Narrow(argv[i], std::wcslen(argv[i])));
    // The array and its strings are one block, freed by this single call once they are copied.
    LocalFree(argv);
    return arguments;
}

void AcceptFiles(Hwnd window, bool accept)
{
    DragAcceptFiles(window, accept ? TRUE : FALSE);
}

unsigned DropFileCount(HDROP__* drop)
{
    // This index asks for the number of files instead of a name.
    return DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
}

std::string DropFile(HDROP__* drop, unsigned index)
{
    // The length leaves out the closing zero, hence the extra unit below. An index out of range
    // gives 0 and so an empty name.
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = DragQueryFileW(drop, index, name.data(), length + 1);
    return Narrow(name.data(), copied);
}

void FinishDrop(HDROP__* drop)
{
    // Frees the drop's memory, so the names must be read before this.
    DragFinish(drop);
}

void StartCom()
{
    // Has to come before the first accessible name is set: on a thread without COM the annotation
    // service cannot be created, and SetAccessibleName returns false.
    static_cast<void>(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void EndCom()
{
    CoUninitialize();
}

namespace {

// The accessibility's annotation service, or nullptr where the system has none.
IAccPropServices* AnnotationService()
{
    IAccPropServices* service = nullptr;
    // The reference obtained here belongs to the caller, who must release it.
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&service))))
        return nullptr;
    return service;
}

}  // namespace

bool SetAccessibleName(Hwnd control, const std::string& name)
{
    IAccPropServices* service = AnnotationService();
    if (service == nullptr)
        return false;
    const std::wstring text = Wide(name);
    // The name is attached to the control's client object as a whole. ForgetAccessibleName must
    // use the same object and child, or it would clear a different entry.
    const HRESULT result = service->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                   CHILDID_SELF, PROPID_ACC_NAME, text.c_str());
    service->Release();
    return SUCCEEDED(result);
}

void ForgetAccessibleName(Hwnd control)
{
    IAccPropServices* service = AnnotationService();
    if (service == nullptr)
        return;
    // The service takes an array of properties; this is an array of one, so other annotations of
    // the control stay.
    MSAAPROPID name = PROPID_ACC_NAME;
    static_cast<void>(
        service->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1));
    service->Release();
}

std::u16string Widen(const std::string& text)
{
    std::u16string wide;
    if (utf16::FromUtf8(text, wide))
        return wide;
    // After a failed conversion the first result is not used; Wide supplies the readable
    // substitute. A wchar_t is one UTF-16 unit on Windows, so the units copy across one by one.
    const std::wstring shown = Wide(text);
    return std::u16string(shown.begin(), shown.end());
}

}  // namespace native
