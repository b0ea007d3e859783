// Window dispatch that is the same on every window system: a message goes to the
// message map or to the default handling, commands go from the window to the
// application, and the icons a window keeps.
#include "Wnd.h"

#include "WinApp.h"

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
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

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    Message msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return Dispatch(msg);
}

LRESULT CWnd::Dispatch(const Message& msg)
{
    const Message outer = m_current;
    m_current = msg;
    LRESULT result = 0;
    const MessageMap* map = GetMessageMap();
    const MessageMapEntry* entry = nullptr;
    if (msg.message == WM_COMMAND) {
        const auto id = static_cast<UINT>(msg.wParam & 0xFFFF);
        const auto code = static_cast<UINT>((msg.wParam >> 16) & 0xFFFF);
        result = OnCmdMsg(id, code);
    } else if (map != nullptr && (entry = map->Find(msg.message)) != nullptr) {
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
    return DefaultFor(m_current);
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
    if (CCmdTarget::OnCmdMsg(id, code))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code);
}

HWND CWnd::GetPaintingHwnd() const
{
    return m_current.message == WM_PAINT ? GetSafeHwnd() : nullptr;
}

void CWnd::OnControlNotify(int id, UINT code)
{
    OnCmdMsg(static_cast<UINT>(id), code);
}
