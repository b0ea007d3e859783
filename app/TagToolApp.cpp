#include "TagToolApp.h"

#include <iterator>

#include "TagToolDlg.h"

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

    // A file named on the command line ("Open with" in a file manager) is shown at once.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);

    CTagToolDlg dlg;
    dlg.SetFileToOpen(cmdInfo.m_strFileName);
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // The dialog has closed: end the program rather than wait in a message loop.
    return FALSE;
}
