// SPDX-License-Identifier: MIT
// Draws the main dialog showing the report of one file and saves the picture:
//   quorvane_screenshot FILE.mp3 OUTPUT.png
// scripts/screenshot runs it on a virtual X display to make docs/screenshot.png.

#include <cstdio>

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "QtHost.h"
#include "Resource.h"
#include "TagToolApp.h"
#include "TagToolDlg.h"

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvane_screenshot FILE.mp3 OUTPUT.png\n");
        return 2;
    }
    CTagToolApp app;
    CWinAppHost host(argc, argv);

    CTagToolDlg dlg;
    if (!dlg.Create())
        return 1;
    // Put into the path box, the path is analysed as it is for a person typing it; the
    // box shows the start of it, as for any text the program puts into an edit.
    dlg.SetDlgItemText(IDC_FILE_PATH, argv[1]);
    QApplication::processEvents();

    const QPixmap picture = AfxGetWidget(dlg.GetSafeHwnd())->grab();
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "quorvane_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
