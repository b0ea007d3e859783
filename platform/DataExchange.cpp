// SPDX-License-Identifier: MIT
// The data exchange, the same on every window system: text in the control's text form,
// the integer boxes, the attached controls, and the focus on the control whose exchange
// failed.
#include <limits>
#include <string>

#include "Controls.h"
#include "Host.h"
#include "WinApp.h"
#include "Wnd.h"

namespace {

// A decimal integer with optional blanks around it and an optional sign, in range.
bool ParseInt32(const std::string& text, int& value)
{
    constexpr long long kLargest = std::numeric_limits<int>::max();
    constexpr long long kLargestMagnitude =
        -static_cast<long long>(std::numeric_limits<int>::min());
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
        if (magnitude > kLargestMagnitude)
            return false;
    }
    if (i == digitsStart)
        return false;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i != text.size())
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > kLargest)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// Writes `text` into control `id` unless it shows it already: writing back sets only
// what changed.
void WriteText(CWnd* wnd, int id, const std::string& text)
{
    if (!host::ControlShows(wnd->GetSafeHwnd(), id, text))
        wnd->SetDlgItemText(id, text);
}

}  // namespace

void CDataExchange::Fail(int id)
{
    m_bFailed = true;
    HWND control = m_pDlgWnd->GetDlgItem(id);
    if (control != nullptr && !m_bQuiet)
        host::FocusAndSelect(control);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    CWnd* wnd = pDX->m_pDlgWnd;
    if (pDX->Failed() || wnd->GetDlgItem(id) == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = wnd->GetDlgItemText(id);
        return;
    }
    WriteText(wnd, id, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    CWnd* wnd = pDX->m_pDlgWnd;
    if (pDX->Failed() || wnd->GetDlgItem(id) == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        int parsed = 0;
        if (!ParseInt32(wnd->GetDlgItemText(id), parsed)) {
            if (!pDX->Quiet())
                AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail(id);
            return;
        }
        value = parsed;
        return;
    }
    WriteText(wnd, id, std::to_string(value));
}

void DDX_Control(CDataExchange* pDX, int id, CComboBox& control)
{
    if (pDX->Failed())
        return;
    if (!control.IsAttached())
        control.Attach(pDX->m_pDlgWnd, id);
}
