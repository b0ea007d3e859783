// SPDX-License-Identifier: MIT
#pragma once
// The About box: the program's icon, name and version, and who made it.

#include "Wnd.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
