#include "Controls.h"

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
