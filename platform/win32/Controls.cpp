// The combo box the program keeps as a member, over the window system's own combo-box
// messages. (The file dialog goes through the prompts seam, in the shared code.)
#include "Controls.h"

#include "Native.h"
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
