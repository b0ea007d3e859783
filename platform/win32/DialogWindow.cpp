#include "DialogWindow.h"

#include "Template.h"

CDialogWindow::CDialogWindow(host::WindowEvents& events, const DialogTemplate& dialog, bool modal)
    : m_events(events),
      m_template(BuildDialogTemplate(dialog)),
      m_bModal(modal),
      m_bHasSystemMenu((dialog.style & WS_SYSMENU) != 0)
{
    for (std::size_t i = 0; i < dialog.controlCount; ++i) {
        const ControlTemplate& control = dialog.controls[i];
        if (control.kind == ControlKind::Button && control.accessibleName != nullptr)
            m_buttonNames.emplace_back(control.id, control.accessibleName);
    }
}

void CDialogWindow::NameButtons()
{
    for (const auto& [id, name] : m_buttonNames) {
        if (HWND button = native::Item(m_hWnd, id))
            static_cast<void>(native::SetAccessibleName(button, name));
    }
}

void CDialogWindow::ForgetButtonNames()
{
    for (const auto& named : m_buttonNames) {
        if (HWND button = native::Item(m_hWnd, named.first))
            native::ForgetAccessibleName(button);
    }
}

CDialogWindow* CDialogWindow::Of(HWND window)
{
    return static_cast<CDialogWindow*>(native::HostOf(window));
}

bool CDialogWindow::OnInitDialog(native::Hwnd window)
{
    m_hWnd = window;
    if (m_bModal)
        native::MarkModal(window);
    NameButtons();
    return m_events.OnInitDialog(window);
}

void CDialogWindow::OnDestroyed()
{
    m_hWnd = nullptr;
    m_events.OnDestroyed();
    if (m_bOwnedByWindow)
        delete this;
}

std::intptr_t CDialogWindow::OnMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Controls, the keyboard's OK and Cancel: the layer decides, so that notifications
        // raised by the dialog's own exchange are held back.
    case WM_SYSCOMMAND:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_QUERYDRAGICON:
    case WM_DROPFILES:
        return m_events.OnMessage(message, wParam, lParam);
    case native::kDestroyMessage:
        // The dialog goes before its controls do.
        ForgetButtonNames();
        return native::CallDefault(m_hWnd, message, wParam, lParam);
    default:
        return native::CallDefault(m_hWnd, message, wParam, lParam);
    }
}
