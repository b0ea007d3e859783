// Draws the main dialog showing the report of one file and saves the picture:
//   quorvane_screenshot FILE.mp3 OUTPUT.png
// scripts/screenshot runs it on a virtual X display to make docs/screenshot.png.

#include <cstdio>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QString>

#include "Resource.h"
#include "TagToolApp.h"
#include "TagToolDlg.h"

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvane_screenshot FILE.mp3 OUTPUT.png\n");
        return 2;
    }
    QApplication qtApp(argc, argv);
    CTagToolApp app;
    AfxNameApplication(app);

    CTagToolDlg dlg;
    if (!dlg.Create())
        return 1;
    // Typed into the path box: the dialog analyses it as it would for a person.
    auto* path = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FILE_PATH));
    path->setText(QString::fromLocal8Bit(argv[1]));
    path->setCursorPosition(0);
    QApplication::processEvents();

    const QPixmap picture = dlg.GetSafeWidget()->grab();
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "quorvane_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
