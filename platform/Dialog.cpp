// SPDX-License-Identifier: MIT
// Dialogs, the same on every window system: built from their template by the window
// system when they run, modal or modeless, placed where the class library places them,
// the default OK and Cancel, the data exchange, and notifications held back while it
// runs.
#include "Wnd.h"

#include <iterator>

#include "Host.h"
#include "WinApp.h"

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
        CRect before;
        m_dialog.GetWindowRect(&before);
        const bool focusFirst = m_dialog.OnInitDialog() != FALSE;
        m_dialog.PlaceWindow(before);
        return focusFirst;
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
    m_hOwner = OwnerWindow();
    return dialog;
}

HWND CDialog::OwnerWindow() const
{
    if (m_pParentWnd != nullptr)
        return m_pParentWnd->GetSafeHwnd();
    // Without a parent a dialog belongs to the application's main window, as the class
    // library gives it one, so that an About box opens over the main dialog; the main
    // window itself, or a dialog while the main window has none, belongs to the window
    // the system chooses (for the main dialog: none, so it is a window of its own).
    const CWinApp* app = AfxGetApp();
    const CWnd* main = app != nullptr ? app->m_pMainWnd : nullptr;
    if (main != nullptr && main != this && main->GetSafeHwnd() != nullptr)
        return main->GetSafeHwnd();
    return host::DefaultOwner();
}

void CDialog::PlaceWindow(const CRect& before)
{
    CRect now;
    GetWindowRect(&now);
    const bool moved = now.left != before.left || now.top != before.top;
    if (!moved)
        CenterWindow(m_hOwner);
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* dialog = PrepareWindow();
    if (dialog == nullptr)
        return -1;
    const bool ran = host::RunModalDialog(*dialog, AfxGetResources(), m_hOwner, *m_pEvents);
    DestroyWindow();
    return ran ? m_nResult : -1;
}

BOOL CDialog::Create()
{
    const DialogTemplate* dialog = PrepareWindow();
    if (dialog == nullptr)
        return FALSE;
    if (host::CreateModelessDialog(*dialog, AfxGetResources(), m_hOwner, *m_pEvents) == nullptr) {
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
    return ExchangeData(saveAndValidate, false);
}

BOOL CDialog::ReadDataQuietly()
{
    return ExchangeData(TRUE, true);
}

BOOL CDialog::ExchangeData(BOOL saveAndValidate, bool quiet)
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    CDataExchange dx(this, saveAndValidate, quiet);
    ++m_nExchangeDepth;
    DoDataExchange(&dx);
    --m_nExchangeDepth;
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::GotoDlgCtrl(int id)
{
    if (HWND control = GetDlgItem(id))
        host::FocusAndSelect(control);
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
