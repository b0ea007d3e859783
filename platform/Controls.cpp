#include "Controls.h"

#include "Prompts.h"
#include "Wnd.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog),
      m_strDefaultExt(defaultExt != nullptr ? defaultExt : ""),
      m_strFileName(fileName != nullptr ? fileName : ""),
      m_dwFlags(flags),
      m_strFilter(filter != nullptr ? filter : ""),
      m_pParentWnd(parent)
{
}

INT_PTR CFileDialog::DoModal()
{
    FileDialogRequest request;
    request.openFileDialog = m_bOpenFileDialog;
    request.defaultExt = m_strDefaultExt;
    request.fileName = m_strFileName;
    request.flags = m_dwFlags;
    // No caption of our own: the dialog's usual one, "Open" or "Save As".
    request.filter = m_strFilter;
    HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    std::string path;
    if (!AfxGetPrompts().ChooseFile(parent, request, path))
        return IDCANCEL;
    m_strPathName = path;
    return IDOK;
}
