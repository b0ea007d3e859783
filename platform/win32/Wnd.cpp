// The window of a running dialog on Win32: its controls, icons and system menu are the
// window system's own, and the default handling of a message is the dialog manager's.
#include "Wnd.h"

#include "DialogWindow.h"
#include "Native.h"
#include "WinApp.h"

// Here, where the window's type is complete.
CWnd::CWnd() = default;

CWnd::~CWnd()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

HWND CWnd::GetSafeHwnd() const
{
    return m_pWindow != nullptr ? m_pWindow->Handle() : nullptr;
}

HWND CWnd::GetDlgItem(int id) const
{
    return native::Item(GetSafeHwnd(), id);
}

std::string CWnd::GetDlgItemText(int id) const
{
    HWND item = GetDlgItem(id);
    return item != nullptr ? native::Text(item) : std::string();
}

void CWnd::SetDlgItemText(int id, const std::string& text)
{
    if (HWND item = GetDlgItem(id))
        native::SetText(item, text);
}

BOOL CWnd::IsWindowVisible() const
{
    return GetSafeHwnd() != nullptr && native::IsVisible(GetSafeHwnd());
}

BOOL CWnd::IsIconic() const
{
    return GetSafeHwnd() != nullptr && native::IsMinimized(GetSafeHwnd());
}

void CWnd::GetClientRect(CRect* rect) const
{
    *rect = CRect{};
    if (GetSafeHwnd() != nullptr)
        native::ClientSize(GetSafeHwnd(), rect->right, rect->bottom);
}

void CWnd::ApplyIcons()
{
    // WM_SETICON, each size from the icon group that the program's resources hold.
    HWND window = GetSafeHwnd();
    if (window == nullptr)
        return;
    if (m_hBigIcon != nullptr)
        native::SetWindowIcon(window, true, native::LoadIconImage(m_hBigIcon->id, 32));
    if (m_hSmallIcon != nullptr)
        native::SetWindowIcon(window, false, native::LoadIconImage(m_hSmallIcon->id, 16));
}

CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    if (!m_bHasSystemMenu || m_pWindow == nullptr)
        return nullptr;
    if (!m_pWindow->LoadSystemMenu(m_systemMenu, revert != FALSE))
        return nullptr;
    return revert ? nullptr : &m_systemMenu;
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (GetSafeHwnd() != nullptr)
        native::AcceptFiles(GetSafeHwnd(), accept != FALSE);
}

LRESULT CWnd::DefaultFor(const Message& msg)
{
    HWND window = GetSafeHwnd();
    if (window == nullptr)
        return CommonDefault(msg);
    if (msg.fromSystem)
        return native::CallDefault(window, msg.message, msg.wParam, msg.lParam);
    switch (msg.message) {
    case WM_SETICON:
    case WM_ICONERASEBKGND:
    case WM_QUERYDRAGICON:
        // Their parameters or results are the layer's own icons and device contexts,
        // which the dialog manager would not understand.
        return CommonDefault(msg);
    default:
        return native::CallDefault(window, msg.message, msg.wParam, msg.lParam);
    }
}

void CWnd::SetWindow(std::unique_ptr<CDialogWindow> window, bool hasSystemMenu)
{
    m_pWindow = std::move(window);
    m_bHasSystemMenu = hasSystemMenu;
    m_systemMenu.AttachNative(nullptr);
    m_systemMenu.RemoveAll();
    m_hBigIcon = nullptr;
    m_hSmallIcon = nullptr;
}

void CWnd::DestroyWindow()
{
    m_systemMenu.AttachNative(nullptr);
    m_systemMenu.RemoveAll();
    m_pWindow.reset();
    m_bHasSystemMenu = false;
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    return native::QueryDropFile(drop, index, buffer, size);
}

void DragFinish(HDROP drop)
{
    native::FinishDrop(drop);
}
