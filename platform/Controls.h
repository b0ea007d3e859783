// SPDX-License-Identifier: MIT
#pragma once
// Wrappers of the dialog's controls that the program keeps as members.

#include <string>

#include "Afx.h"

class CWnd;

// A drop-down list. AddString appends (the list is never sorted); SetCurSel selects by
// index, and -1, or an index past the end, clears the selection; GetCurSel gives the
// selected index or -1. Adding items never changes the selection.
class CComboBox {
public:
    void Attach(CWnd* owner, int id);
    bool IsAttached() const { return m_pOwner != nullptr; }

    int AddString(const std::string& text);
    int SetCurSel(int index);
    int GetCurSel() const;
    int GetCount() const;

private:
    CWnd* m_pOwner = nullptr;
    int m_nId = 0;
};

// The standard file dialog, through the prompts seam. `filter` is pairs of description
// and patterns, each ended by '|', the list ended by "||"; patterns are separated by ';'.
// Without OFN_FILEMUSTEXIST a name of a file that does not exist is accepted.
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr,
                const char* fileName = nullptr, DWORD flags = OFN_HIDEREADONLY,
                const char* filter = nullptr, CWnd* parent = nullptr);

    INT_PTR DoModal();
    std::string GetPathName() const { return m_strPathName; }

private:
    BOOL m_bOpenFileDialog;
    std::string m_strDefaultExt;
    std::string m_strFileName;
    DWORD m_dwFlags;
    std::string m_strFilter;
    CWnd* m_pParentWnd;
    std::string m_strPathName;
};
