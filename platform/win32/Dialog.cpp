// Running dialogs on Win32: real dialog boxes from the template, modal through the
// dialog manager's own loop, or modeless.
#include "Wnd.h"

#include "DialogWindow.h"
#include "Native.h"

BOOL CDialog::BuildWindow()
{
    m_pTemplate = AfxGetResources().FindDialog(static_cast<int>(m_nTemplateId));
    if (m_pTemplate == nullptr)
        return FALSE;
    SetWindow(std::make_unique<CDialogWindow>(*this, *m_pTemplate,
                                              [this] { return OnInitDialog() != FALSE; }),
              (m_pTemplate->style & WS_SYSMENU) != 0);
    m_nResult = 0;
    return TRUE;
}

namespace {

// Without a parent the dialog belongs to the active window, as the system gives an
// ownerless modal dialog.
HWND OwnerOf(CWnd* parent)
{
    return parent != nullptr ? parent->GetSafeHwnd() : native::ActiveWindow();
}

}  // namespace

BOOL CDialog::Create()
{
    if (!BuildWindow())
        return FALSE;
    if (!Window()->CreateModeless(OwnerOf(m_pParentWnd))) {
        DestroyWindow();
        return FALSE;
    }
    native::Show(GetSafeHwnd());
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!BuildWindow())
        return -1;
    const std::intptr_t result = Window()->RunModal(OwnerOf(m_pParentWnd));
    DestroyWindow();
    return result == -1 ? -1 : m_nResult;
}

void CDialog::FocusFirstTabStop()
{
    // The dialog manager does it when OnInitDialog returns TRUE.
}

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    if (Window() != nullptr)
        Window()->End(result);
}
