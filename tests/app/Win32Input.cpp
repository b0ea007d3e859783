// SPDX-License-Identifier: MIT
#include "Win32Input.h"

#include <windows.h>

#include <initguid.h>

#include <oleacc.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "Utf16.h"
#include "Win32Host.h"

namespace win32test {

namespace {

// The texts of the tests are UTF-8, as the layer's; the windows' are UTF-16.
std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    // Text that is not UTF-8 turns into a visible marker instead of an empty string, so a
    // comparison shows it. As a path the marker cannot name a file, because Windows forbids < and
    // > in names.
    if (!utf16::FromUtf8(text, wide))
        wide = L"<not UTF-8>";
    return wide;
}

std::string Narrow(const wchar_t* text, std::size_t length)
{
    return utf16::ToUtf8(std::wstring_view(text, length));
}

HWND RootOf(HWND window)
{
    HWND root = GetAncestor(window, GA_ROOT);
    // GetAncestor gives null for a window that is already destroyed, as when a key press has
    // closed its dialog; the handle itself is then passed on.
    return root != nullptr ? root : window;
}

void Deliver(MSG& msg)
{
    // The dialog manager is asked with the top-level window, so that Tab, Return and Escape work
    // from a control at any depth. Thread messages carry no window and go straight to the
    // dispatch.
    HWND root = msg.hwnd != nullptr ? RootOf(msg.hwnd) : nullptr;
    if (root != nullptr && IsDialogMessageW(root, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM lParam)
{
    auto* texts = reinterpret_cast<std::vector<std::string>*>(lParam);
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    // The class is compared without regard to case, as Windows itself treats class names. Icon
    // statics are left out because they carry no label text.
    if (lstrcmpiA(ClassOf(child).c_str(), "Static") == 0 && (style & SS_TYPEMASK) != SS_ICON)
        texts->push_back(Text(child));
    return TRUE;
}

struct ThreadWindows {
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectThreadWindow(HWND window, LPARAM lParam)
{
    reinterpret_cast<ThreadWindows*>(lParam)->windows.push_back(window);
    return TRUE;
}

// The handles are collected first and looked at afterwards, so callers can leave their loop early
// or send messages without disturbing the enumeration.
std::vector<HWND> TopLevelWindows()
{
    ThreadWindows found;
    EnumThreadWindows(GetCurrentThreadId(), &CollectThreadWindow, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

}  // namespace

void Pump()
{
    MSG msg;
    // Runs until the queue is empty, including messages that the handlers post meanwhile. It never
    // waits, so a timer that is not yet due does not tick here.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        Deliver(msg);
}

std::string Text(Hwnd window)
{
    const int length = GetWindowTextLengthW(window);
    // One unit more than the length, for the terminating zero that GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    // The length asked for beforehand may be larger than the real one, so the count of units
    // copied decides; a failure or an empty text gives an empty string.
    return Narrow(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

std::vector<std::string> StaticTexts(Hwnd window)
{
    std::vector<std::string> texts;
    EnumChildWindows(window, &CollectStatic, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

Hwnd Item(Hwnd window, int id)
{
    return GetDlgItem(window, id);
}

// BM_CLICK is sent, not posted, so the button's handler has finished when it returns. The pump
// afterwards delivers what the handler posted.
void Click(Hwnd button)
{
    SendMessageA(button, BM_CLICK, 0, 0);
    Pump();
}

void PressKey(Hwnd control, unsigned virtualKey)
{
    SetFocus(control);
    const UINT scan = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    // The low word is the repeat count and the scan code starts at bit 16: Return, with scan code
    // 0x1C, gives 0x001C0001.
    MSG down{control, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scan << 16)), 0, {}};
    Deliver(down);
    // Translating the key press posts a WM_CHAR, which has to arrive before the key is released.
    Pump();
    // Bit 30 says that the key was down before and bit 31 that it is being released, so Return's
    // value becomes 0xC01C0001.
    MSG up{control,    WM_KEYUP,
           virtualKey, static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)),
           0,          {}};
    Deliver(up);
    Pump();
}

void TypeText(Hwnd control, const std::string& text)
{
    SetFocus(control);
    // A character past U+FFFF arrives as its two surrogates, one WM_CHAR each, as the
    // keyboard and the input methods send it.
    for (const wchar_t unit : Wide(text)) {
        // WM_CHAR is made directly, without a key press, so the text does not depend on the
        // keyboard layout. It still passes the dialog manager like typed input.
        MSG msg{control, WM_CHAR, static_cast<WPARAM>(unit), 1, 0, {}};
        Deliver(msg);
        Pump();
    }
}

// False means that the clipboard could not be opened or filled, and the edit is then untouched.
// The clipboard's former content is lost once it has been opened.
bool Paste(Hwnd edit, const std::string& text)
{
    const std::wstring wide = Wide(text);
    if (!OpenClipboard(edit))
        return false;
    EmptyClipboard();
    // Clipboard memory must be movable, and CF_UNICODETEXT must end with a zero, hence the one
    // unit more.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    // After success the memory belongs to the system and must not be freed here.
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    // Closed before WM_PASTE is sent, because the edit opens the clipboard itself to read it.
    CloseClipboard();
    if (!set)
        return false;
    SetFocus(edit);
    // As the edit's context menu and Ctrl+V do it.
    SendMessageW(edit, WM_PASTE, 0, 0);
    Pump();
    return true;
}

void SelectAll(Hwnd edit)
{
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

// Sent, so the command has been carried out when the pump starts; a command that runs a loop of
// its own returns only after that loop.
void SystemCommand(Hwnd window, unsigned command)
{
    SendMessageA(window, WM_SYSCOMMAND, command, 0);
    Pump();
}

void ClientSize(Hwnd window, int& width, int& height)
{
    RECT rect{};
    GetClientRect(window, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void WindowRect(Hwnd window, int& x, int& y, int& width, int& height)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    x = rect.left;
    y = rect.top;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void WorkArea(int& x, int& y, int& width, int& height)
{
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // Within the desktop, whatever the system says.
    x = area.left > desktop.left ? area.left : desktop.left;
    y = area.top > desktop.top ? area.top : desktop.top;
    width = (area.right < desktop.right ? area.right : desktop.right) - x;
    height = (area.bottom < desktop.bottom ? area.bottom : desktop.bottom) - y;
}

Hwnd Owner(Hwnd window)
{
    return GetWindow(window, GW_OWNER);
}

bool HasTaskBarButtonStyle(Hwnd window)
{
    return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
}

bool SetReadOnly(const std::string& path, bool readOnly)
{
    // Clearing sets FILE_ATTRIBUTE_NORMAL, which also drops other attributes such as hidden or
    // archive.
    return SetFileAttributesW(Wide(path).c_str(),
                              readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL)
        != FALSE;
}

// Every failure to open counts as a refusal, a missing file included, so the file has to exist for
// the answer to mean anything.
bool RefusesWriting(const std::string& path)
{
    // OPEN_EXISTING leaves the content as it is. Share mode 0 asks for sole access, so another
    // handle that reads the file is enough to make this fail.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return true;
    CloseHandle(file);
    return false;
}

void* OpenForReading(const std::string& path)
{
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Turns the Win32 failure value, which is not null, into the null that callers test for.
    return file != INVALID_HANDLE_VALUE ? file : nullptr;
}

void CloseFile(void* handle)
{
    CloseHandle(static_cast<HANDLE>(handle));
}

void DialogUnitsToPixels(Hwnd window, int cx, int cy, int& width, int& height)
{
    // MapDialogRect scales by the dialog's own font, a quarter of its average width across and an
    // eighth of its height down. With base units of 6 by 13, 40 by 16 units become 60 by 26
    // pixels.
    RECT rect{0, 0, cx, cy};
    MapDialogRect(window, &rect);
    width = rect.right;
    height = rect.bottom;
}

Hwnd ModalDialog()
{
    for (HWND window : TopLevelWindows()) {
        // A modal dialog disables its owner, so of two nested dialogs only the inner one is still
        // enabled. The property tells the layer's modal dialogs from other windows of the thread.
        if (IsWindowVisible(window) && IsWindowEnabled(window)
            && GetPropA(window, kAfxModalProperty) != nullptr)
            return window;
    }
    return nullptr;
}

void EndModal(Hwnd window, int result)
{
    EndDialog(window, result);
}

std::vector<std::string> VisibleTopLevelWindows()
{
    std::vector<std::string> titles;
    for (HWND window : TopLevelWindows()) {
        if (IsWindowVisible(window))
            titles.push_back(Text(window) + " (" + ClassOf(window) + ")");
    }
    return titles;
}

Hwnd Focus()
{
    return GetFocus();
}

int ControlId(Hwnd control)
{
    return control != nullptr ? GetDlgCtrlID(control) : 0;
}

int ComboCount(Hwnd combo)
{
    return static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
}

std::string ComboText(Hwnd combo, int item)
{
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    // CB_ERR is negative and must not reach the buffer size below; an index out of range gets a
    // text that a failing comparison shows.
    if (length == CB_ERR)
        return "<no item>";
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(text.data()));
    return Narrow(text.data(), static_cast<std::size_t>(length));
}

int ComboSelection(Hwnd combo)
{
    return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
}

void ComboChoose(Hwnd combo, int item)
{
    // CB_SETCURSEL changes the selection without telling the parent, unlike a choice made by the
    // user. The CBN_SELCHANGE is therefore sent by hand, after the selection, so that the handler
    // reads the new item.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageA(GetParent(combo), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(combo)), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    Pump();
}

// Measures the field and its opened list together, whether or not the list is open now;
// ComboFieldHeight measures the closed control.
int ComboDroppedHeight(Hwnd combo)
{
    RECT rect{};
    SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&rect));
    return rect.bottom - rect.top;
}

int ComboFieldHeight(Hwnd combo)
{
    RECT rect{};
    GetWindowRect(combo, &rect);
    return rect.bottom - rect.top;
}

int ComboItemHeight(Hwnd combo)
{
    return static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
}

bool IsDropDownList(Hwnd combo)
{
    // The style is a number in two bits, not a set of flags: CBS_DROPDOWN is 2 and
    // CBS_DROPDOWNLIST is 3, so testing a single bit would confuse them.
    return (GetWindowLongPtrA(combo, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
}

void* WindowIcon(Hwnd window, bool big)
{
    return reinterpret_cast<void*>(
        SendMessageA(window, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

void* ProgramIcon(int id, int size)
{
    // A shared icon belongs to the system, which hands out the same handle again on later calls;
    // callers must not destroy it.
    return LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size,
                      LR_SHARED);
}

void IconSize(void* icon, int& width, int& height)
{
    // Set first, so that a null or invalid icon reports 0 by 0.
    width = height = 0;
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(static_cast<HICON>(icon), &info))
        return;
    BITMAP bitmap{};
    GetObjectA(info.hbmMask, sizeof(bitmap), &bitmap);
    width = bitmap.bmWidth;
    // Without a colour bitmap the mask holds both halves.
    height = info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2;
    // GetIconInfo makes new bitmaps for its caller, so both are deleted here. The icon itself is
    // left alone.
    if (info.hbmColor != nullptr)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

void* QueryDragIcon(Hwnd window)
{
    return reinterpret_cast<void*>(SendMessageA(window, WM_QUERYDRAGICON, 0, 0));
}

std::vector<MenuItem> SystemMenu(Hwnd window)
{
    std::vector<MenuItem> items;
    // FALSE asks for the window's own copy of the menu instead of resetting it to the standard
    // one. A window without a system menu gives an empty list.
    HMENU menu = GetSystemMenu(window, FALSE);
    const int count = menu != nullptr ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        // Leaves room for the terminating zero in the 256 units; longer texts are cut.
        info.cch = 255;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        // The flags say only whether the item is a separator, not whether it is greyed or checked.
        // Separators stay in the list, so an index here is also the position in the menu.
        items.push_back({separator ? static_cast<unsigned>(MF_SEPARATOR) : 0u, info.wID,
                         separator ? std::string() : Narrow(text, std::wcslen(text))});
    }
    return items;
}

namespace {

bool IsMenuShowing()
{
    // A pop-up menu is a top-level window of the system's class "#32768".
    for (HWND window : TopLevelWindows()) {
        if (IsWindowVisible(window) && ClassOf(window) == "#32768")
            return true;
    }
    return false;
}

// Presses the keys for the menu once it shows; gives up with Esc after a long while, so
// that a menu that never opens cannot keep the test in the menu's loop.
struct MenuKeys {
    HWND window;
    int downs;
    bool sent = false;
    bool gaveUp = false;
    int ticks = 0;

    // Called by the timer from within the menu's own loop, since the code that opened the menu is
    // blocked meanwhile.
    static void Tick(void* context)
    {
        auto* keys = static_cast<MenuKeys*>(context);
        // The keys are posted at most once; later ticks would otherwise send them to whatever
        // follows the menu.
        if (keys->sent || keys->gaveUp)
            return;
        if (IsMenuShowing()) {
            // Posted, not sent: the menu loop takes its keys from the thread's message queue.
            // Return comes last and chooses the item reached.
            for (int i = 0; i < keys->downs; ++i)
                PostMessageA(keys->window, WM_KEYDOWN, VK_DOWN, 1);
            PostMessageA(keys->window, WM_KEYDOWN, VK_RETURN, 1);
            // With a tick every 10 milliseconds, giving up comes after about five seconds. Three
            // Esc presses are posted, as one may close only one level of the menu.
            keys->sent = true;
        } else if (++keys->ticks > 500) {
            for (int i = 0; i < 3; ++i)
                PostMessageA(keys->window, WM_KEYDOWN, VK_ESCAPE, 1);
            keys->gaveUp = true;
        }
    }
};

}  // namespace

// False means that no item starts with the prefix or that the menu never showed. True says that
// the keys were posted, not what the command did.
bool ChooseFromSystemMenu(Hwnd window, const std::string& prefix)
{
    const std::vector<MenuItem> items = SystemMenu(window);
    int target = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A later match replaces an earlier one, so the prefix should fit a single item.
        if (items[i].text.compare(0, prefix.size(), prefix) == 0)
            target = static_cast<int>(i);
    }
    if (target < 0)
        return false;
    // The menu opens with its first item selected; Down skips separators.
    MenuKeys keys{window, 0};
    // Counts the steps from the first item to the target. With seven items, a separator at index 5
    // and the target at index 6, indices 1 to 4 and 6 count, which makes five presses.
    for (int i = 1; i <= target; ++i) {
        if (items[static_cast<std::size_t>(i)].flags != MF_SEPARATOR)
            ++keys.downs;
    }
    {
        // The inner block ends the timer before the pump, so no tick comes after the menu has
        // closed. keys is declared outside it and outlives the timer that points to it.
        Timer timer(&MenuKeys::Tick, &keys, 10);
        // Alt+Space: the system's menu loop runs until an item is chosen.
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    }
    Pump();
    return keys.sent;
}

std::string AccessibleName(Hwnd control)
{
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IAccessible, reinterpret_cast<void**>(&object)))
        || object == nullptr)
        return "<none>";
    VARIANT self{};
    // The question is for the control itself, not for one of its child elements such as a list
    // entry.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string text = "<none>";
    // The call can succeed and still give no name, so the pointer is tested as well. The string
    // belongs to the caller and is freed here.
    if (SUCCEEDED(object->get_accName(self, &name)) && name != nullptr) {
        text = Narrow(name, SysStringLen(name));
        SysFreeString(name);
    }
    object->Release();
    return text;
}

// Tries annotation on a window of its own and reads the name back, so the answer is about the
// running system. COM has to be initialised on this thread, or the service cannot be created.
bool TakesAnnotatedNames(std::string& why)
{
    IAccPropServices* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&service)))) {
        why = "the system has no annotation service (CLSID_AccPropServices)";
        return false;
    }
    // The button's own text differs from "Named", so that name can only come from the annotation.
    HWND scratch = CreateWindowExA(0, "BUTTON", "...", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    const HRESULT result = service->SetHwndPropStr(scratch, static_cast<DWORD>(OBJID_CLIENT),
                                                   CHILDID_SELF, PROPID_ACC_NAME, L"Named");
    // An accepted call is not enough: the name must also come back through the interface that
    // AccessibleName reads.
    const bool taken = SUCCEEDED(result) && AccessibleName(scratch) == "Named";
    if (!taken) {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
        why = std::string(
                  "the system's accessibility does not take an annotated name "
                  "(IAccPropServices::SetHwndPropStr answers ")
            + code + ")";
    }
    MSAAPROPID name = PROPID_ACC_NAME;
    // The annotation is removed while the window still exists, since it is tied to that window's
    // handle.
    service->ClearHwndProps(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    service->Release();
    DestroyWindow(scratch);
    return taken;
}

bool NamesListsByTheirLabel(std::string& why)
{
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // Created before the list, so that it precedes it among the siblings, which is where
    // accessibility looks for a label.
    CreateWindowExA(0, "STATIC", "Label", WS_CHILD, 0, 0, 50, 10, parent, nullptr,
                    GetModuleHandleA(nullptr), nullptr);
    HWND list = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 20,
                                50, 50, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    const std::string name = AccessibleName(list);
    // Takes the label and the list with it, so the name is read before.
    DestroyWindow(parent);
    if (name == "Label")
        return true;
    why = "the system's accessibility names no drop-down list by its label (it gives " + name + ")";
    return false;
}

std::string LabelBefore(Hwnd control, bool& shown)
{
    // The previous sibling in window order counts as the label, not the nearest one on the screen.
    HWND before = GetWindow(control, GW_HWNDPREV);
    shown = false;
    if (before == nullptr || lstrcmpiA(ClassOf(before).c_str(), "Static") != 0)
        return std::string();
    // Reads the label's own visible bit, which is set even while the parent window is hidden;
    // IsWindowVisible would also ask the parents.
    shown = (GetWindowLongPtrA(before, GWL_STYLE) & WS_VISIBLE) != 0;
    return Text(before);
}

std::string LoadStringResource(int id)
{
    wchar_t text[256] = {};
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), text, 256);
    // A missing string has length 0 and gives an empty text; one that does not fit the 256 units
    // is cut.
    return Narrow(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

unsigned ActiveCodePage()
{
    return GetACP();
}

std::string FontFace(Hwnd window)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    LOGFONTA logical{};
    // A null font means that the control uses the system font; the answer is then empty.
    if (font == nullptr || GetObjectA(font, sizeof(logical), &logical) == 0)
        return std::string();
    return logical.lfFaceName;
}

bool IsMinimized(Hwnd window)
{
    return IsIconic(window) != FALSE;
}

void Repaint(Hwnd window)
{
    // RDW_UPDATENOW makes the window paint before the call returns, without a pump.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Copies from the screen, not from the window, so the window must be visible and uncovered or the
// picture shows what lies over it.
bool SaveWindowPicture(Hwnd window, const std::string& path)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // first.
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as a BMP file stores it
    info.biPlanes = 1;
    info.biBitCount = 24;
    // Rows of a BMP are padded to a multiple of four bytes: 101 pixels need 303 bytes and take
    // 304.
    const DWORD rowBytes = static_cast<DWORD>((width * 3 + 3) & ~3);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(rowBytes) * height);
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow both headers directly, 14 and 40 bytes, so they start at 54; 24-bit
    // pictures need no colour table.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(Wide(path).c_str(), L"wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(&file, sizeof(file), 1, out) == 1
        && std::fwrite(&info, sizeof(info), 1, out) == 1
        && std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    // fclose stands first so that the file is closed even after a failed write. Its own result
    // counts too, because buffered data may fail only then.
    return std::fclose(out) == 0 && written;
}

int RunThisProgram(const std::string& arguments, const std::string& variable,
                   const std::string& value)
{
    return RunThisProgram(arguments, {variable + "=" + value});
}

// Runs this same executable and waits for it. The variables are set in this process for the child
// to inherit and removed afterwards, so an earlier value of the same name is not restored.
int RunThisProgram(const std::string& arguments, const std::vector<std::string>& environment)
{
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0)
        return -1;
    std::wstring wideArguments;
    if (!utf16::FromUtf8(arguments, wideArguments))
        return -1;  // not the test's own text: started with other arguments, it would run every test
    // The path is quoted because it may contain spaces, and it comes first as the program's own
    // argument.
    std::wstring commandLine = std::wstring(L"\"") + path + L"\" " + wideArguments;
    // The child inherits the environment as it is at its start.
    std::vector<std::wstring> names;
    for (const std::string& entry : environment) {
        const std::size_t equals = entry.find('=');
        // An entry without an equals sign is taken whole as the name, with an empty value. The
        // names are kept for the removal below.
        names.push_back(Wide(entry.substr(0, equals)));
        SetEnvironmentVariableW(
            names.back().c_str(),
            Wide(equals == std::string::npos ? "" : entry.substr(equals + 1)).c_str());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    const BOOL started = CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
    // Done before the result is looked at, so the variables also go when the child did not start.
    for (const std::wstring& name : names)
        SetEnvironmentVariableW(name.c_str(), nullptr);
    if (!started)
        return -1;
    DWORD status = 0;
    // A child that hangs is ended after a minute and reported as -1. The second wait makes sure
    // that it is gone and no longer holds its files.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        status = static_cast<DWORD>(-1);
    } else if (!GetExitCodeProcess(process.hProcess, &status)) {
        status = static_cast<DWORD>(-1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

HDROP__* MakeDrop(const std::vector<std::string>& files)
{
    // DROPFILES, then the names in UTF-16 one after another, each ended by a zero, and
    // one more, as the shell makes a drop.
    std::vector<std::wstring> names;
    // Starts with the header and the final zero. For the names a and bc, the 20 bytes of DROPFILES
    // and 2 for that zero grow by 4 and 6 to 32.
    std::size_t bytes = sizeof(DROPFILES) + sizeof(wchar_t);
    for (const std::string& file : files) {
        names.push_back(Wide(file));
        bytes += (names.back().size() + 1) * sizeof(wchar_t);
    }
    // The zeroed memory already supplies the zero that ends the list, so the loop below writes
    // only the names with their own.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* name = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& file : names) {
        std::memcpy(name, file.c_str(), (file.size() + 1) * sizeof(wchar_t));
        name += file.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

void DropOn(Hwnd window, const std::vector<std::string>& files)
{
    // As the shell delivers it: posted, once the drag has ended; the window releases it.
    PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    Pump();
}

FileDialogAnswer::FileDialogAnswer(const std::string& path)
    : m_path(path),
      m_timer(&FileDialogAnswer::Tick, this, 20)
{
}

// Runs from the file dialog's own message loop, while the code that opened the dialog is blocked.
// Without a fitting window it just waits for the next tick.
void FileDialogAnswer::Tick(void* context)
{
    auto* answer = static_cast<FileDialogAnswer*>(context);
    if (answer->answered)
        return;
    for (HWND window : TopLevelWindows()) {
        // The file dialog is a dialog of the system's class, not one of the layer's.
        if (!IsWindowVisible(window) || ClassOf(window) != "#32770"
            || GetPropA(window, kAfxModalProperty) != nullptr)
            continue;
        // Counts only ticks that find the dialog. Every 20 milliseconds, 250 of them make about
        // five seconds, after which the dialog is cancelled so that the test can go on.
        if (++answer->m_ticks > 250) {
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            answer->answered = true;
            return;
        }
        // The name box: a combo box (cmb13) in the Explorer style, an edit (edt1) before.
        const std::wstring name = Wide(answer->m_path);
        // The dialog can be visible before its name box exists; then neither call succeeds and the
        // next tick tries again.
        if (!SetDlgItemTextW(window, 0x47C, name.c_str())
            && !SetDlgItemTextW(window, 0x480, name.c_str()))
            return;
        // Posted, so that this tick returns before the dialog closes.
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        answer->answered = true;
        return;
    }
}

struct TimerAccess {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_TIMER) {
            auto* timer = reinterpret_cast<Timer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            // The pointer is stored only after the window has been created, so it is null until
            // then.
            if (timer != nullptr)
                timer->m_tick(timer->m_context);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

// Uses a message-only window, which is never shown. The tick runs on this thread, from whichever
// loop dispatches its messages, modal loops included.
Timer::Timer(void (*tick)(void*), void* context, unsigned milliseconds)
    : m_tick(tick),
      m_context(context)
{
    static constexpr const char* kClass = "QuorvaneTestTimer";
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &TimerAccess::Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassA(&windowClass);  // fails harmlessly when registered before
    m_window = CreateWindowExA(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    // The window keeps this object's address, so a Timer must not be moved or copied while it
    // runs.
    SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(m_window, 1, milliseconds, nullptr);
}

// Has to run on the thread that made the timer, as only that thread can destroy the window.
// Afterwards no tick reaches the context.
Timer::~Timer()
{
    KillTimer(m_window, 1);
    DestroyWindow(m_window);
}

}  // namespace win32test
