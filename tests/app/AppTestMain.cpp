// The dialog tests run headless on Qt's offscreen platform, with the program's own
// application object, whose prompts the tests replace.

#include <gtest/gtest.h>

#include <QApplication>

#include "TagToolApp.h"

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    CTagToolApp app;
    AfxNameApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
