// The controls the program keeps as members, over the window system's own: combo-box
// messages, and the file dialog through the prompts seam.
#include "Controls.h"

#include "Native.h"
#include "Win32Prompts.h"
#include "Wnd.h"

void CComboBox::Attach(CWnd* owner, int id)
{
    m_pOwner = owner;
    m_nId = id;
}

namespace {

HWND ComboOf(const CWnd* owner, int id)
{
    return owner != nullptr ? owner->GetDlgItem(id) : nullptr;
}

}  // namespace

int CComboBox::AddString(const std::string& text)
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? native::ComboAdd(combo, text) : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? native::ComboSetSelection(combo, index) : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? native::ComboSelection(combo) : CB_ERR;
}

int CComboBox::GetCount() const
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? native::ComboCount(combo) : CB_ERR;
}

INT_PTR CFileDialog::DoModal()
{
    FileDialogRequest request;
    request.openFileDialog = m_bOpenFileDialog;
    request.defaultExt = m_strDefaultExt;
    request.fileName = m_strFileName;
    request.flags = m_dwFlags;
    // The system's own caption, "Open" or "Save As" in the user's language.
    request.filter = m_strFilter;
    HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    CWin32Prompts fallback;
    std::string path;
    if (!AfxGetPrompts(fallback).ChooseFile(parent, request, path))
        return IDCANCEL;
    m_strPathName = path;
    return IDOK;
}
