// The exchange rules that are the same on every window system: the integer boxes and the
// attached controls, over the window's own text functions.
#include <string>

#include "Controls.h"
#include "WinApp.h"
#include "Wnd.h"

namespace {

// A decimal integer with optional blanks around it and an optional sign, in range.
bool ParseInt32(const std::string& text, int& value)
{
    std::size_t i = 0;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    long long magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        magnitude = magnitude * 10 + (text[i++] - '0');
        if (magnitude > 2147483648LL)
            return false;
    }
    if (i == digitsStart)
        return false;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i != text.size())
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > 2147483647LL)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    CWnd* wnd = pDX->m_pDlgWnd;
    if (pDX->Failed() || wnd->GetDlgItem(id) == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        int parsed = 0;
        if (!ParseInt32(wnd->GetDlgItemText(id), parsed)) {
            AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail(id);
            return;
        }
        value = parsed;
        return;
    }
    const std::string text = std::to_string(value);
    if (wnd->GetDlgItemText(id) != text)
        wnd->SetDlgItemText(id, text);
}

void DDX_Control(CDataExchange* pDX, int id, CComboBox& control)
{
    if (pDX->Failed())
        return;
    if (!control.IsAttached())
        control.Attach(pDX->m_pDlgWnd, id);
}
