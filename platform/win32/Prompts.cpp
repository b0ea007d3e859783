// SPDX-License-Identifier: MIT
// The seam's prompts over the Win32 API: MessageBoxW and GetOpenFileNameW.
#include "Host.h"
#include "Native.h"
#include "Win32Host.h"

std::string AfxToOpenFileNameFilter(const std::vector<FileFilter>& filters)
{
    // "Desc\0patterns\0...\0\0": each string ended by a zero, the list by one more.
    std::string list;
    for (const FileFilter& filter : filters) {
        list += filter.description + '\0';
        for (std::size_t i = 0; i < filter.patterns.size(); ++i)
            list += (i == 0 ? "" : ";") + filter.patterns[i];
        list += '\0';
    }
    return list.empty() ? list : list + '\0';
}

namespace host {

int ShowMessageBox(HWND parent, const std::string& text, const std::string& caption, UINT type)
{
    return native::ShowMessageBox(parent, text, caption, type);
}

bool ChooseFile(HWND parent, const FileDialogRequest& request,
                const std::vector<FileFilter>& filters, std::string& path)
{
    native::OpenFileRequest open;
    open.open = request.openFileDialog != FALSE;
    open.filter = AfxToOpenFileNameFilter(filters);
    open.defaultExt = request.defaultExt;
    open.fileName = request.fileName;
    open.flags = request.flags;
    open.title = request.title;
    return native::ChooseFile(parent, open, path);
}

}  // namespace host
