// The one file of the layer that includes <windows.h>: each function is a thin call of
// the Win32 API, in its "A" form, so texts stay bytes of the active code page.
#include "Native.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
// The annotation service's class and interface identifiers, defined here.
#include <initguid.h>

#include <oleacc.h>

#include <cstdlib>

#include "NativeStyles.h"
#include "Win32Host.h"

namespace nativestyle {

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

static_assert(native::kDestroyMessage == WM_DESTROY);

namespace native {

namespace {

// The window property that holds the dialog's own window procedure, replaced by
// SubclassProc so that every message reaches the host first.
constexpr const char* kOriginalProc = "Quorvane.OriginalProc";

WNDPROC OriginalOf(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetPropA(window, kOriginalProc));
}

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowHost* host = HostOf(window);
    const WNDPROC original = OriginalOf(window);
    if (message == WM_NCDESTROY) {
        // The window is going: give it back its own procedure and forget the host.
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(window, kOriginalProc);
        RemovePropA(window, kAfxModalProperty);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        if (host != nullptr)
            host->OnDestroyed();
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    if (host == nullptr)
        return CallWindowProcA(original, window, message, wParam, lParam);
    return host->OnMessage(message, wParam, lParam);
}

// The dialog procedure: only WM_INITDIALOG is ours here; from then on SubclassProc sees
// every message first, and FALSE lets the dialog manager handle the rest.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM /*wParam*/, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* host = reinterpret_cast<WindowHost*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    const LONG_PTR original = GetWindowLongPtrA(window, GWLP_WNDPROC);
    SetPropA(window, kOriginalProc, reinterpret_cast<HANDLE>(original));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    return host->OnInitDialog(window) ? TRUE : FALSE;
}

LPCDLGTEMPLATEA TemplateOf(const std::vector<std::uint16_t>& words)
{
    return reinterpret_cast<LPCDLGTEMPLATEA>(words.data());
}

}  // namespace

WindowHost* HostOf(HWND window)
{
    if (OriginalOf(window) == nullptr)
        return nullptr;
    return reinterpret_cast<WindowHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void StartWindowSystem()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

std::intptr_t RunModal(const std::vector<std::uint16_t>& dialogTemplate, Hwnd owner,
                       WindowHost& host)
{
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), TemplateOf(dialogTemplate), owner,
                                   &DialogProc, reinterpret_cast<LPARAM>(&host));
}

Hwnd CreateModeless(const std::vector<std::uint16_t>& dialogTemplate, Hwnd owner, WindowHost& host)
{
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), TemplateOf(dialogTemplate), owner,
                                      &DialogProc, reinterpret_cast<LPARAM>(&host));
}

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
    SetPropA(window, kAfxModalProperty, reinterpret_cast<HANDLE>(1));
}

void Show(Hwnd window)
{
    ShowWindow(window, SW_SHOW);
}

void RunMessageLoop()
{
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::intptr_t CallDefault(Hwnd window, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam)
{
    const WNDPROC original = OriginalOf(window);
    if (original == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(original, window, message, wParam, lParam);
}

Hwnd ActiveWindow()
{
    return GetActiveWindow();
}

Hwnd Item(Hwnd window, int id)
{
    return window != nullptr ? GetDlgItem(window, id) : nullptr;
}

std::string Text(Hwnd window)
{
    const int length = GetWindowTextLengthA(window);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void SetText(Hwnd window, const std::string& text)
{
    SetWindowTextA(window, text.c_str());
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
    if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        area = info.rcWork;
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    x = area.left;
    y = area.top;
    width = area.right - area.left;
    height = area.bottom - area.top;
}

void MoveTo(Hwnd window, int x, int y)
{
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Focus(Hwnd window)
{
    SetFocus(window);
}

void SelectAll(Hwnd edit)
{
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

bool IsEdit(Hwnd window)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof(name));
    return lstrcmpiA(name, "Edit") == 0;
}

HICON__* LoadIconImage(int id, int size)
{
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id),
                                         IMAGE_ICON, size, size, LR_SHARED));
}

void SetWindowIcon(Hwnd window, bool big, HICON__* icon)
{
    SendMessageA(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

HMENU__* SystemMenu(Hwnd window, bool revert)
{
    return GetSystemMenu(window, revert ? TRUE : FALSE);
}

bool AppendMenuItem(HMENU__* menu, const MenuItem& item)
{
    const char* text = (item.flags & MF_SEPARATOR) != 0 ? nullptr : item.text.c_str();
    return AppendMenuA(menu, item.flags, item.id, text) != FALSE;
}

std::vector<MenuItem> MenuItems(HMENU__* menu)
{
    std::vector<MenuItem> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        char text[256] = {};
        info.dwTypeData = text;
        info.cch = sizeof(text) - 1;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        items.push_back(
            {separator ? static_cast<unsigned>(MF_SEPARATOR) : static_cast<unsigned>(MF_STRING),
             info.wID, separator ? std::string() : std::string(text)});
    }
    return items;
}

Paint BeginPainting(Hwnd window)
{
    Paint paint;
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
    paint.state = nullptr;
    paint.dc = nullptr;
}

bool DrawIconAt(HDC__* dc, int x, int y, HICON__* icon)
{
    return ::DrawIcon(dc, x, y, icon) != FALSE;
}

void FillWithDialogColour(HDC__* dc, int left, int top, int right, int bottom)
{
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

int ComboAdd(Hwnd combo, const std::string& text)
{
    return static_cast<int>(
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int ComboSetSelection(Hwnd combo, int index)
{
    return static_cast<int>(SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int ComboSelection(Hwnd combo)
{
    return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
}

int ComboCount(Hwnd combo)
{
    return static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
}

void ShowWaitCursor()
{
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void ShowArrowCursor()
{
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

int ShowMessageBox(Hwnd parent, const std::string& text, const std::string& caption, unsigned type)
{
    return MessageBoxA(parent, text.c_str(), caption.c_str(), type);
}

bool ChooseFile(Hwnd parent, const OpenFileRequest& request, std::string& path)
{
    // Room for a long path; the system says when a name does not fit.
    std::string buffer(32768, '\0');
    request.fileName.copy(buffer.data(), buffer.size() - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = parent;
    ofn.lpstrFilter = request.filter.empty() ? nullptr : request.filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = request.defaultExt.empty() ? nullptr : request.defaultExt.c_str();
    ofn.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    ofn.Flags = request.flags | OFN_EXPLORER;
    const BOOL chosen = request.open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    if (!chosen)
        return false;
    path = buffer.c_str();
    return true;
}

std::string ExecutableName()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : 0);
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && lstrcmpiA(name.c_str() + dot, ".exe") == 0)
        name.erase(dot);
    return name;
}

std::vector<std::string> CommandLineArguments()
{
    // The C runtime splits GetCommandLineA by the system's rules into __argv.
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc && __argv != nullptr; ++i)
        arguments.emplace_back(__argv[i]);
    return arguments;
}

void AcceptFiles(Hwnd window, bool accept)
{
    DragAcceptFiles(window, accept ? TRUE : FALSE);
}

unsigned QueryDropFile(HDROP__* drop, unsigned index, char* buffer, unsigned size)
{
    return DragQueryFileA(drop, index, buffer, size);
}

void FinishDrop(HDROP__* drop)
{
    DragFinish(drop);
}

void StartCom()
{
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
    const std::u16string wide = Widen(name);
    const std::wstring text(wide.begin(), wide.end());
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
    MSAAPROPID name = PROPID_ACC_NAME;
    static_cast<void>(
        service->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1));
    service->Release();
}

std::u16string Widen(const std::string& text)
{
    if (text.empty())
        return std::u16string();
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return std::u16string(wide.begin(), wide.end());
}

}  // namespace native
