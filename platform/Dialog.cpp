// The dialog logic that is the same on every window system: the default OK and Cancel,
// the data exchange, and notifications held back while it runs. Building and running
// the window is the implementation's.
#include "Wnd.h"

#include <iterator>

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nTemplateId(templateId),
      m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    DestroyWindow();
}

const MessageMap* CDialog::GetMessageMap() const
{
    static const MessageMapEntry kEntries[] = {
        MapClicked(IDOK, &CDialog::OnOK),
        MapClicked(IDCANCEL, &CDialog::OnCancel),
    };
    static const MessageMap kMap{nullptr, kEntries, std::size(kEntries)};
    return &kMap;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    ++m_nExchangeDepth;
    DoDataExchange(&dx);
    --m_nExchangeDepth;
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::OnControlNotify(int id, UINT code)
{
    // Notifications raised while the dialog exchanges its data are not its user's doing.
    if (InDataExchange())
        return;
    CWnd::OnControlNotify(id, code);
}

BOOL CDialog::OnInitDialog()
{
    // The members go to the controls before the derived dialog adds its own steps.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/)
{
}
