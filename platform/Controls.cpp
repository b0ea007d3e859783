// SPDX-License-Identifier: MIT
// The controls the program keeps as members, over the window system's own controls.
#include "Controls.h"

#include "Host.h"
#include "Prompts.h"
#include "Wnd.h"

// Keeps the owner and identifier rather than a window handle; the other methods look the control
// up afresh on each call, so the owner must outlive their use.
void CComboBox::Attach(CWnd* owner, int id)
{
    m_pOwner = owner;
    m_nId = id;
}

namespace {

// Null without an owner or when the lookup finds no control; the callers then answer CB_ERR and
// leave the host alone.
HWND ComboOf(const CWnd* owner, int id)
{
    return owner != nullptr ? owner->GetDlgItem(id) : nullptr;
}

}  // namespace

int CComboBox::AddString(const std::string& text)
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? host::ComboAddString(combo, text) : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? host::ComboSetSelection(combo, index) : CB_ERR;
}

// CB_ERR is -1, so a missing control reads the same as no selection.
int CComboBox::GetCurSel() const
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? host::ComboSelection(combo) : CB_ERR;
}

// Without a control this is -1, not 0.
int CComboBox::GetCount() const
{
    HWND combo = ComboOf(m_pOwner, m_nId);
    return combo != nullptr ? host::ComboCount(combo) : CB_ERR;
}

// Null strings become empty ones, because a std::string must not be built from a null pointer. The
// parent stays a plain pointer that DoModal dereferences.
CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog),
      m_strDefaultExt(defaultExt != nullptr ? defaultExt : ""),
      m_strFileName(fileName != nullptr ? fileName : ""),
      m_dwFlags(flags),
      m_strFilter(filter != nullptr ? filter : ""),
      m_pParentWnd(parent)
{
}

INT_PTR CFileDialog::DoModal()
{
    FileDialogRequest request;
    request.openFileDialog = m_bOpenFileDialog;
    request.defaultExt = m_strDefaultExt;
    request.fileName = m_strFileName;
    request.flags = m_dwFlags;
    // No caption of our own: the dialog's usual one, "Open" or "Save As".
    request.filter = m_strFilter;
    HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    std::string path;
    // When this returns false, m_strPathName keeps the path of an earlier successful run.
    if (!AfxGetPrompts().ChooseFile(parent, request, path))
        return IDCANCEL;
    m_strPathName = path;
    return IDOK;
}
