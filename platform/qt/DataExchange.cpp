// Data exchange with the Qt controls: text in the control's text form, and the focus on
// the control whose exchange failed.
#include "Wnd.h"

#include <QLineEdit>

#include "DialogWindow.h"
#include "QtHost.h"
#include "TextForm.h"

namespace {

// The cast is unchecked: the exchange's window must be a CDialogWindow.
CDialogWindow* WindowOf(CDataExchange* pDX)
{
    return static_cast<CDialogWindow*>(AfxGetWidget(pDX->m_pDlgWnd->GetSafeHwnd()));
}

TextForm FormOf(CDialogWindow* window, int id)
{
    const ControlTemplate* info = window->ControlInfo(id);
    return info != nullptr ? info->form : TextForm::Ansi;
}

}  // namespace

// The flag is set before the control is looked up, so the exchange fails even without one. Later
// DDX_Text calls then leave their values and controls alone.
void CDataExchange::Fail(int id)
{
    m_bFailed = true;
    QWidget* control = AfxGetWidget(m_pDlgWnd->GetDlgItem(id));
    if (control == nullptr)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->selectAll();
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    CDialogWindow* window = WindowOf(pDX);
    // A missing control leaves value as it was and is no failure.
    if (pDX->Failed() || window == nullptr || window->Control(id) == nullptr)
        return;
    const TextForm form = FormOf(window, id);
    if (pDX->m_bSaveAndValidate) {
        value = TextToBytes(window->ControlText(id), form);
        return;
    }
    const QString text = BytesToText(value, form);
    // Equal text is not set again: SetControlText would move a line edit's caret to the start.
    if (window->ControlText(id) != text)
        window->SetControlText(id, text);
}
