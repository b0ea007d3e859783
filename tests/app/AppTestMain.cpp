// SPDX-License-Identifier: MIT
// The dialog tests run headless, with the program's own application object, whose
// prompts the tests replace: on Qt's offscreen platform, or on Win32 (under Wine, its
// null display driver). After every test no window of it may still be showing.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <QApplication>
#endif

#include "DialogHarness.h"
#include "TagToolApp.h"
#include "WinApp.h"

namespace {

// A window left showing would be seen by the next test as its own; the run fails.
class LeftWindowCheck final : public ::testing::EmptyTestEventListener {
public:
    bool failed = false;

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        apptest::ProcessPendingEvents();
        for (const std::string& title : apptest::VisibleTopLevelWindows()) {
            std::printf("%s.%s left a window showing: \"%s\"\n", test.test_suite_name(),
                        test.name(), title.c_str());
            failed = true;
        }
    }
};

}  // namespace

int main(int argc, char* argv[])
{
#ifndef _WIN32
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // The window system's side started as the program starts it (with Qt: the layer's
    // Qt application, which keeps the arguments as their bytes).
    CTagToolApp app;
    CWinAppHost host(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    auto* check = new LeftWindowCheck;
    ::testing::UnitTest::GetInstance()->listeners().Append(check);
    const int status = RUN_ALL_TESTS();
    return status != 0 || check->failed ? 1 : 0;
}
