// The window of a running dialog: its messages, through the message map or by default,
// its icons and its system menu.
#include "Wnd.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPixmap>

#include "DialogWindow.h"
#include "QtHost.h"
#include "TextForm.h"
#include "WinApp.h"

namespace {

// What the system puts in the system menu of a dialog that can neither be resized nor
// minimized.
void AddSystemEntries(CMenu& menu)
{
    menu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
}

QIcon IconOf(HICON big, HICON small)
{
    QIcon icon;
    if (big != nullptr)
        icon.addPixmap(QPixmap(big->image32));
    if (small != nullptr)
        icon.addPixmap(QPixmap(small->image16));
    return icon;
}

}  // namespace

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
    return AfxGetHwnd(m_pWindow.get());
}

HWND CWnd::GetDlgItem(int id) const
{
    return AfxGetHwnd(m_pWindow != nullptr ? m_pWindow->Control(id) : nullptr);
}

std::string CWnd::GetDlgItemText(int id) const
{
    if (m_pWindow == nullptr || m_pWindow->Control(id) == nullptr)
        return std::string();
    const ControlTemplate* info = m_pWindow->ControlInfo(id);
    return TextToBytes(m_pWindow->ControlText(id), info->form);
}

void CWnd::SetDlgItemText(int id, const std::string& text)
{
    if (m_pWindow == nullptr || m_pWindow->Control(id) == nullptr)
        return;
    const ControlTemplate* info = m_pWindow->ControlInfo(id);
    m_pWindow->SetControlText(id, BytesToText(text, info->form));
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWindow != nullptr && m_pWindow->isVisible();
}

BOOL CWnd::IsIconic() const
{
    return m_pWindow != nullptr && m_pWindow->isMinimized();
}

void CWnd::GetClientRect(CRect* rect) const
{
    *rect = CRect{};
    if (m_pWindow != nullptr) {
        rect->right = m_pWindow->width();
        rect->bottom = m_pWindow->height();
    }
}

void CWnd::ApplyIcons()
{
    if (m_pWindow != nullptr)
        m_pWindow->setWindowIcon(IconOf(m_hBigIcon, m_hSmallIcon));
}

CMenu* CWnd::GetSystemMenu(BOOL revert)
{
    if (!m_bHasSystemMenu)
        return nullptr;
    if (revert) {
        m_systemMenu.RemoveAll();
        AddSystemEntries(m_systemMenu);
        return nullptr;
    }
    return &m_systemMenu;
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (m_pWindow != nullptr)
        m_pWindow->AcceptFiles(accept != FALSE);
}

LRESULT CWnd::DefaultFor(const Message& msg)
{
    switch (msg.message) {
    case WM_SYSCOMMAND:
        // The low four bits belong to the system and say nothing about the command.
        switch (static_cast<UINT>(msg.wParam) & 0xFFF0) {
        case SC_CLOSE:
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            if (m_pWindow != nullptr)
                m_pWindow->showMinimized();
            return 0;
        case SC_RESTORE:
            if (m_pWindow != nullptr)
                m_pWindow->showNormal();
            return 0;
        default:
            return 0;
        }
    case WM_PAINT:
        // The Qt window sends its paint event along as lParam.
        if (m_pWindow != nullptr && msg.lParam != 0)
            m_pWindow->DefaultPaint(reinterpret_cast<QPaintEvent*>(msg.lParam));
        return 0;
    default:
        return CommonDefault(msg);
    }
}

void CWnd::SetWindow(std::unique_ptr<CDialogWindow> window, bool hasSystemMenu)
{
    m_pWindow = std::move(window);
    m_bHasSystemMenu = hasSystemMenu;
    m_systemMenu.RemoveAll();
    if (hasSystemMenu)
        AddSystemEntries(m_systemMenu);
    m_hBigIcon = nullptr;
    m_hSmallIcon = nullptr;
}

void CWnd::DestroyWindow()
{
    m_pWindow.reset();
    m_bHasSystemMenu = false;
    m_systemMenu.RemoveAll();
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    if (drop == nullptr)
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::string& name = drop->files[index];
    if (buffer == nullptr)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::copy_n(name.data(), copied, buffer);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop)
{
    // The window that made the drop owns it; what is released here is its list.
    if (drop != nullptr)
        drop->files = {};
}
