// SPDX-License-Identifier: MIT
#include "AboutDlg.h"

#include "Resource.h"

// Builds the dialog from template IDD_ABOUTBOX, passing no parent window.
CAboutDlg::CAboutDlg()
    : CDialog(IDD_ABOUTBOX, nullptr)
{
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}
