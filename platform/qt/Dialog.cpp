// Running dialogs: built from their template, modal or modeless, ended by EndDialog.
#include "Wnd.h"

#include <QApplication>

#include "DialogWindow.h"
#include "QtHost.h"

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
