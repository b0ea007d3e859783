// Dialogs, the same on every window system: built from their template by the window
// system when they run, modal or modeless, the default OK and Cancel, the data exchange,
// and notifications held back while it runs.
#include "Wnd.h"

#include <iterator>

#include "Host.h"

// What the dialog's window tells it, handed to the window system with the window.
class CDialog::Events final : public host::WindowEvents {
public:
    explicit Events(CDialog& dialog)
        : m_dialog(dialog)
    {
    }

    bool OnInitDialog(HWND window) override
    {
        m_dialog.AttachWindow(window);
        return m_dialog.OnInitDialog() != FALSE;
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return m_dialog.OnSystemMessage(message, wParam, lParam);
    }

    void OnDestroyed() override { m_dialog.DetachWindow(); }

private:
    CDialog& m_dialog;
};

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nTemplateId(templateId),
      m_pParentWnd(parent),
      m_pEvents(std::make_unique<Events>(*this))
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

const DialogTemplate* CDialog::PrepareWindow()
{
    const DialogTemplate* dialog = AfxGetResources().FindDialog(static_cast<int>(m_nTemplateId));
    if (dialog == nullptr)
        return nullptr;
    DestroyWindow();
    m_nResult = 0;
    return dialog;
}

HWND CDialog::OwnerWindow() const
{
    // Without a parent the dialog belongs to the window the system chooses, as it gives
    // an ownerless modal dialog the active window as its owner.
    return m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : host::DefaultOwner();
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* dialog = PrepareWindow();
    if (dialog == nullptr)
        return -1;
    const bool ran = host::RunModalDialog(*dialog, AfxGetResources(), OwnerWindow(), *m_pEvents);
    DestroyWindow();
    return ran ? m_nResult : -1;
}

BOOL CDialog::Create()
{
    const DialogTemplate* dialog = PrepareWindow();
    if (dialog == nullptr)
        return FALSE;
    if (host::CreateModelessDialog(*dialog, AfxGetResources(), OwnerWindow(), *m_pEvents)
        == nullptr) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    if (GetSafeHwnd() != nullptr)
        host::EndDialog(GetSafeHwnd(), result);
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
