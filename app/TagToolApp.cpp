// SPDX-License-Identifier: MIT
#include "TagToolApp.h"

#include <iterator>

#include "DefaultCodePage.h"
#include "TagToolDlg.h"

namespace {

constexpr const char* kCodePageOption = "--codepage";
// As for a wrong command line of the command-line program.
constexpr int kUsageStatus = 2;

// A number of decimal digits only, in range.
bool ReadNumber(const std::string& text, int& number)
{
    constexpr int kDigits = 5;  // more than any page number has
    if (text.empty() || text.size() > kDigits)
        return false;
    number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

}  // namespace

int CTagToolCommandLineInfo::ParseOption(const std::string& option, const std::string* next)
{
    const std::string withValue = std::string(kCodePageOption) + "=";
    if (option.compare(0, withValue.size(), withValue) == 0) {
        m_bCodePageGiven = true;
        m_strCodePage = option.substr(withValue.size());
        return 0;
    }
    if (option != kCodePageOption)
        return 0;  // not ours: passed over, as the layer passes over every option
    m_bCodePageGiven = true;
    m_strCodePage = next != nullptr ? *next : std::string();
    return next != nullptr ? 1 : 0;
}

bool CTagToolCommandLineInfo::CodePage(codepage::Page otherwise, codepage::Page& page,
                                       std::string& why) const
{
    page = otherwise;
    if (!m_bCodePageGiven)
        return true;
    int number = 0;
    if (ReadNumber(m_strCodePage, number) && codepage::FromNumber(number, page))
        return true;
    why = std::string(kCodePageOption) + ": \"" + m_strCodePage + "\" is none of the code pages "
        + codepage::SupportedNumbers() + ".";
    return false;
}

CTagToolApp::CTagToolApp()
    : CWinApp(nullptr)
{
}

const MessageMap* CTagToolApp::GetMessageMap() const
{
    static const MessageMapEntry kEntries[] = {
        MapCommand(0, ID_HELP, &CWinApp::OnHelp),
    };
    static const MessageMap kMap{CWinApp::GetMessageMap(), kEntries, std::size(kEntries)};
    return &kMap;
}

BOOL CTagToolApp::InitInstance()
{
    AfxEnableControlContainer();
    Enable3dControls();

    // A file named on the command line ("Open with" in a file manager) is shown at once,
    // its tag in the code page the command line names, if any.
    CTagToolCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    codepage::Page page = codepage::Page::Windows1252;
    std::string why;
    if (!cmdInfo.CodePage(codepage::DefaultPageChoice().page, page, why)) {
        // A wrong page would show every tag as other text than its files hold.
        AfxMessageBox(why, MB_OK | MB_ICONERROR);
        m_nExitStatus = kUsageStatus;
        return FALSE;
    }
    m_nExitStatus = 0;

    CTagToolDlg dlg;
    dlg.UseCodePage(page);
    dlg.SetFileToOpen(cmdInfo.m_strFileName);
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The dialog has closed: end the program rather than wait in a message loop.
    return FALSE;
}

int CTagToolApp::ExitInstance()
{
    return m_nExitStatus;
}
