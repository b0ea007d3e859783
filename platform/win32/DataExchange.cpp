// Data exchange with the Win32 controls: their text is the bytes of the active code page,
// taken and given unconverted.
#include "Wnd.h"

#include "Native.h"

void CDataExchange::Fail(int id)
{
    m_bFailed = true;
    HWND control = m_pDlgWnd->GetDlgItem(id);
    if (control == nullptr)
        return;
    native::Focus(control);
    if (native::IsEdit(control))
        native::SelectAll(control);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    CWnd* wnd = pDX->m_pDlgWnd;
    if (pDX->Failed() || wnd->GetDlgItem(id) == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = wnd->GetDlgItemText(id);
        return;
    }
    if (wnd->GetDlgItemText(id) != value)
        wnd->SetDlgItemText(id, value);
}
