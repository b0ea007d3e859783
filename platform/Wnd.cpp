// SPDX-License-Identifier: MIT
// Windows, the same on every window system: a message goes to the message map or to the
// default handling (the window system's first, then the layer's own), commands go from
// the window to the application, and the window keeps its icons and system menu.
#include "Wnd.h"

#include <algorithm>

#include "Host.h"
#include "WinApp.h"

BOOL CMenu::AppendMenu(UINT flags, UINT id, const std::string& text)
{
    // A separator's text is dropped. The item joins the list even if the window system then
    // refuses it and the result is FALSE.
    m_items.push_back({flags, id, (flags & MF_SEPARATOR) != 0 ? std::string() : text});
    if (m_hWindow == nullptr)
        return TRUE;
    return host::AppendToSystemMenu(m_hWindow, m_items.back()) ? TRUE : FALSE;
}

void CMenu::Attach(HWND window, std::vector<Item> items)
{
    m_hWindow = window;
    m_items = std::move(items);
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The application must not keep a pointer to a window object that is gone; OwnerWindow in
    // CDialog reads it for later dialogs.
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    DestroyWindow();
}

HWND CWnd::GetSafeHwnd() const
{
    return m_hWnd;
}

HWND CWnd::GetDlgItem(int id) const
{
    return m_hWnd != nullptr ? host::DialogItem(m_hWnd, id) : nullptr;
}

std::string CWnd::GetDlgItemText(int id) const
{
    // GetDlgItem covers both a missing window and a missing control, so either gives an empty
    // text.
    return GetDlgItem(id) != nullptr ? host::ControlText(m_hWnd, id) : std::string();
}

void CWnd::SetDlgItemText(int id, const std::string& text)
{
    if (GetDlgItem(id) != nullptr)
        host::SetControlText(m_hWnd, id, text);
}

void CWnd::SetEditFilter(int id, const CEditFilter* filter)
{
    if (HWND edit = GetDlgItem(id))
        host::SetEditFilter(edit, filter);
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd != nullptr && host::IsVisible(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd != nullptr && host::IsMinimized(m_hWnd) ? TRUE : FALSE;
}

void CWnd::GetClientRect(CRect* rect) const
{
    *rect = CRect{};
    if (m_hWnd == nullptr)
        return;
    // Only the size is used: client coordinates start at 0, 0.
    const PixelRect client = host::ClientRect(m_hWnd);
    rect->right = client.cx;
    rect->bottom = client.cy;
}

void CWnd::GetWindowRect(CRect* rect) const
{
    *rect = CRect{};
    if (m_hWnd == nullptr)
        return;
    // From origin and size to edges: 100, 50 with size 300 by 200 becomes 100, 50, 400, 250.
    const PixelRect frame = host::WindowRect(m_hWnd);
    *rect = {frame.x, frame.y, frame.x + frame.cx, frame.y + frame.cy};
}

namespace {

// The start of a span `size` long centred on the span from `start`, `length` long, moved
// back inside the span from `areaStart`, `areaLength` long, as far as it fits: its start
// stays visible when it does not.
int CentredStart(int size, int start, int length, int areaStart, int areaLength)
{
    // A span of 400 centred on 300 from 900 starts at 850; in an area from 0 to 1000 it would end
    // at 1250, so it moves back to 600.
    int at = start + (length - size) / 2;
    if (at + size > areaStart + areaLength)
        at = areaStart + areaLength - size;
    // Tested last so that the start wins: a span of 1200 in that area is first put at -200, then
    // at 0.
    if (at < areaStart)
        at = areaStart;
    return at;
}

}  // namespace

void CWnd::CenterWindow(HWND over)
{
    if (m_hWnd == nullptr)
        return;
    const PixelRect frame = host::WindowRect(m_hWnd);
    // A hidden or minimized window is no use as a centre; the window is then centred in its own
    // work area.
    const bool overWindow = over != nullptr && host::IsVisible(over) && !host::IsMinimized(over);
    // Taken from the window centred over, when there is one, so that the result is kept inside
    // that window's work area and not the one this window happened to open in.
    const PixelRect area = host::WorkArea(overWindow ? over : m_hWnd);
    const PixelRect target = overWindow ? host::WindowRect(over) : area;
    host::MoveWindow(m_hWnd, CentredStart(frame.cx, target.x, target.cx, area.x, area.cx),
                     CentredStart(frame.cy, target.y, target.cy, area.y, area.cy));
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    // A reference, so that the assignment below changes the member itself.
    HICON& slot = bigIcon ? m_hBigIcon : m_hSmallIcon;
    const HICON previous = slot;
    slot = icon;
    ApplyIcons();
    return previous;
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return bigIcon ? m_hBigIcon : m_hSmallIcon;
}

void CWnd::ApplyIcons()
{
    // Without a window the icons are only stored, and AttachWindow clears them, so set them once
    // the window exists, for example in OnInitDialog.
    if (m_hWnd != nullptr)
        host::SetWindowIcons(m_hWnd, m_hBigIcon, m_hSmallIcon);
}

// The menu returned is a member that each call refills, so a pointer from an earlier call sees the
// new items. With `revert` the result is nullptr even on success.
CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    // Read again each time: the window system's menu is the one that counts.
    m_systemMenu.Attach(nullptr, m_systemMenu.Items());
    std::vector<CMenu::Item> items;
    // On failure the menu stays detached with its old items, and AppendMenu through an earlier
    // pointer changes only the list.
    if (m_hWnd == nullptr || !host::SystemMenu(m_hWnd, revert != FALSE, items))
        return nullptr;
    m_systemMenu.Attach(m_hWnd, std::move(items));
    return revert ? nullptr : &m_systemMenu;
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (m_hWnd != nullptr)
        host::AcceptFiles(m_hWnd, accept != FALSE);
}

// Runs the message at once and returns its result. A WM_COMMAND sent this way goes to OnCmdMsg
// without OnControlNotify, so a dialog does not hold it back during its data exchange.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    Message msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return Dispatch(msg);
}

LRESULT CWnd::OnSystemMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        // Controls and the keys' commands: the window decides, so that a dialog can hold
        // back the notifications its own exchange raises.
        OnControlNotify(static_cast<int>(CommandIdOf(wParam)), NotificationOf(wParam));
        // Commands from the window system do not pass through Dispatch, so m_current is not
        // changed by them.
        return 0;
    }
    Message msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.fromSystem = true;
    const LRESULT result = Dispatch(msg);
    // A handler answers with one of the layer's icons, the default with the system's.
    const MessageMap* map = GetMessageMap();
    // The second lookup tells whether a handler or the default answered; a result of 0, no icon,
    // is passed on as it is.
    if (message != WM_QUERYDRAGICON || result == 0 || map == nullptr
        || map->Find(WM_QUERYDRAGICON) == nullptr)
        return result;
    return host::DragIconAnswer(reinterpret_cast<HICON>(result));
}

LRESULT CWnd::Dispatch(const Message& msg)
{
    // Handlers can cause further messages before they return. Default and GetPaintingHwnd read
    // m_current, so it must be put back afterwards; otherwise a paint handler that sent a message
    // would go on with the wrong one.
    const Message outer = m_current;
    m_current = msg;
    LRESULT result = 0;
    const MessageMap* map = GetMessageMap();
    const MessageMapEntry* entry = nullptr;
    // Commands go through the virtual OnCmdMsg rather than the map alone, so that the application
    // gets those the window does not handle.
    if (msg.message == WM_COMMAND) {
        result = OnCmdMsg(CommandIdOf(msg.wParam), NotificationOf(msg.wParam));
    } else if (map != nullptr && (entry = map->Find(msg.message)) != nullptr) {
        // The message selects which handler member of the entry is called, as each has its own
        // signature. Handlers without a result leave it at 0.
        switch (msg.message) {
        case WM_SYSCOMMAND:
            (this->*entry->onSysCommand)(static_cast<UINT>(msg.wParam), msg.lParam);
            break;
        case WM_PAINT:
            (this->*entry->onCommand)();
            break;
        case WM_QUERYDRAGICON:
            result = reinterpret_cast<LRESULT>((this->*entry->onQueryDragIcon)());
            break;
        case WM_DROPFILES:
            (this->*entry->onDropFiles)(reinterpret_cast<HDROP>(msg.wParam));
            break;
        default:
            result = DefaultFor(msg);
            break;
        }
    } else {
        result = DefaultFor(msg);
    }
    m_current = outer;
    return result;
}

LRESULT CWnd::Default()
{
    // For use inside a handler: it passes on the message in hand with its original parameters.
    return DefaultFor(m_current);
}

LRESULT CWnd::DefaultFor(const Message& msg)
{
    LRESULT result = 0;
    // The window system goes first; the layer's own default runs only when it declines or when
    // there is no window.
    if (m_hWnd != nullptr
        && host::DefaultProcessing(m_hWnd, msg.message, msg.wParam, msg.lParam, msg.fromSystem,
                                   result))
        return result;
    return CommonDefault(msg);
}

LRESULT CWnd::CommonDefault(const Message& msg)
{
    switch (msg.message) {
    case WM_CLOSE:
        // A dialog closes as if Cancel was pressed.
        return OnCmdMsg(IDCANCEL, BN_CLICKED);
    case WM_ICONERASEBKGND:
        EraseIconBackground(reinterpret_cast<HDC>(msg.wParam));
        return 1;
    case WM_SETICON:
        // The answer is the icon replaced. Any wParam other than ICON_BIG sets the small icon.
        return reinterpret_cast<LRESULT>(
            SetIcon(reinterpret_cast<HICON>(msg.lParam), msg.wParam == ICON_BIG));
    default:
        return 0;
    }
}

void CWnd::EraseIconBackground(HDC dc)
{
    if (dc == nullptr)
        return;
    CRect rect;
    GetClientRect(&rect);
    dc->FillBackground(rect);
}

// The arguments are not used: Default takes them from m_current, so a derived handler that calls
// this with changed values still gets the original message's handling.
void CWnd::OnSysCommand(UINT /*id*/, LPARAM /*lParam*/)
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

HICON CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HICON>(Default());
}

BOOL CWnd::OnCmdMsg(UINT id, UINT code)
{
    // The window's own table comes first, so its handler hides the application's for the same
    // command.
    if (CCmdTarget::OnCmdMsg(id, code))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code);
}

HWND CWnd::GetPaintingHwnd() const
{
    // While a message sent from within a paint handler is being dispatched, this is nullptr;
    // Dispatch makes the window available again afterwards.
    return m_current.message == WM_PAINT ? m_hWnd : nullptr;
}

// CDialog overrides this to drop notifications during its data exchange, and calls it for the
// rest.
void CWnd::OnControlNotify(int id, UINT code)
{
    OnCmdMsg(static_cast<UINT>(id), code);
}

// Starts the new window clean: icons and menu items of an earlier window do not carry over.
void CWnd::AttachWindow(HWND window)
{
    m_hWnd = window;
    m_hBigIcon = nullptr;
    m_hSmallIcon = nullptr;
    m_systemMenu.Attach(nullptr, {});
}

void CWnd::DetachWindow()
{
    m_hWnd = nullptr;
    m_systemMenu.Attach(nullptr, {});
}

void CWnd::DestroyWindow()
{
    if (m_hWnd != nullptr)
        host::DestroyWindow(m_hWnd);
    // Needed even without a window, and harmless after OnDestroyed has already detached: it only
    // resets the handle and the menu. The icons stay until the next AttachWindow.
    DetachWindow();
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    const std::vector<std::string> files =
        drop != nullptr ? host::DroppedFiles(drop) : std::vector<std::string>();
    // Tested before the range check, as this value asks for the number of files and is not an
    // index.
    if (index == kDropFileCount)
        return static_cast<UINT>(files.size());
    if (index >= files.size())
        return 0;
    const std::string& name = files[index];
    // The length leaves out the closing zero, so a buffer for the whole name needs one byte more.
    if (buffer == nullptr)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // One byte is kept for the closing zero: "song.mp3" with a size of 5 gives "song" and returns
    // 4. The test for size 0 above keeps size - 1 from wrapping round.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::copy_n(name.data(), copied, buffer);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop)
{
    if (drop != nullptr)
        host::FinishDrop(drop);
}
