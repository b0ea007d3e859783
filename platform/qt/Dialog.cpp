// Running dialogs: built from their template, modal or modeless, ended by EndDialog.
#include "Wnd.h"

#include <QApplication>

#include "DialogWindow.h"
#include "QtHost.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pParentWnd(parent)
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

BOOL CDialog::BuildWindow()
{
    m_pTemplate = AfxGetResources().FindDialog(static_cast<int>(m_nTemplateId));
    if (m_pTemplate == nullptr)
        return FALSE;
    // Without a parent the dialog belongs to the dialog in front, as the window system
    // gives an ownerless modal dialog the active window as its owner.
    QWidget* parent = m_pParentWnd != nullptr ? AfxGetWidget(m_pParentWnd->GetSafeHwnd())
                                              : QApplication::activeModalWidget();
    SetWindow(std::make_unique<CDialogWindow>(*this, *m_pTemplate, parent),
              (m_pTemplate->style & WS_SYSMENU) != 0);
    return TRUE;
}

BOOL CDialog::Create()
{
    if (!BuildWindow())
        return FALSE;
    m_nResult = 0;
    if (OnInitDialog())
        FocusFirstTabStop();
    Window()->show();
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!BuildWindow())
        return -1;
    m_nResult = 0;
    if (OnInitDialog())
        FocusFirstTabStop();
    Window()->setWindowModality(Qt::ApplicationModal);
    Window()->exec();
    DestroyWindow();
    return m_nResult;
}

void CDialog::FocusFirstTabStop()
{
    if (QWidget* first = Window()->FirstTabStop())
        first->setFocus(Qt::OtherFocusReason);
}

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    if (Window() == nullptr)
        return;
    Window()->SetEnding(true);
    Window()->done(result);
    Window()->SetEnding(false);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (Window() == nullptr)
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
