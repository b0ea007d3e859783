// SPDX-License-Identifier: MIT
// Draws the main dialog showing the report of one file and saves the picture of its
// window as the screen shows it, as a BMP file:
//   quorvane_screenshot FILE.mp3 OUTPUT.bmp
// scripts/screenshot-windows runs it under Wine, in a desktop on a virtual X display, to
// make docs/screenshot-windows.png.

#include <cstdio>

#include "Resource.h"
#include "TagToolApp.h"
#include "TagToolDlg.h"
#include "Win32Input.h"

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvane_screenshot FILE.mp3 OUTPUT.bmp\n");
        return 2;
    }
    CTagToolApp app;
    CWinAppHost host(argc, argv);

    CTagToolDlg dlg;
    if (!dlg.Create())
        return 1;
    // Put into the path box, the path is analysed as it is for a person typing it.
    dlg.SetDlgItemText(IDC_FILE_PATH, argv[1]);
    win32test::Repaint(dlg.GetSafeHwnd());
    win32test::Pump();

    if (!win32test::SaveWindowPicture(dlg.GetSafeHwnd(), argv[2])) {
        std::fprintf(stderr, "quorvane_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
