#include "Win32Prompts.h"

#include "Native.h"
#include "Win32Host.h"
#include "WinApp.h"

int CWin32Prompts::MessageBox(HWND parent, const std::string& text, const std::string& caption,
                              UINT type)
{
    return native::ShowMessageBox(parent, text, caption, type);
}

bool CWin32Prompts::ChooseFile(HWND parent, const FileDialogRequest& request, std::string& path)
{
    native::OpenFileRequest open;
    open.open = request.openFileDialog != FALSE;
    open.filter = AfxToOpenFileNameFilter(request.filter);
    open.defaultExt = request.defaultExt;
    open.fileName = request.fileName;
    open.flags = request.flags;
    open.title = request.title;
    return native::ChooseFile(parent, open, path);
}

std::string AfxToOpenFileNameFilter(const std::string& filter)
{
    // "Desc|patterns|...||" becomes "Desc\0patterns\0...\0\0": every bar a zero, so the
    // closing pair of bars is the pair of zeros that ends the list.
    std::string list = filter;
    for (char& c : list) {
        if (c == '|')
            c = '\0';
    }
    return list;
}

CPrompts& AfxSystemPrompts()
{
    static CWin32Prompts prompts;
    return prompts;
}
