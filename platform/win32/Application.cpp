// SPDX-License-Identifier: MIT
// The seam's process side over the Win32 API: the common controls, the thread's message
// loop, the program's name and arguments as the system gives them, the active window,
// the cursor.
#include "Host.h"
#include "Native.h"

namespace {

// The common controls need nothing kept running; COM, which the accessible names are
// given through, lasts as long as the session.
struct Win32Session final : host::Session {
    Win32Session() { native::StartCom(); }
    ~Win32Session() override { native::EndCom(); }
};

}  // namespace

namespace host {

std::unique_ptr<Session> StartSession(int& /*argc*/, char* /*argv*/[])
{
    native::StartWindowSystem();
    return std::make_unique<Win32Session>();
}

void RunMessageLoop()
{
    native::RunMessageLoop();
}

std::string ExecutableName()
{
    return native::ExecutableName();
}

std::vector<std::string> CommandLineArguments()
{
    return native::CommandLineArguments();
}

bool SlashBeginsOption()
{
    return true;
}

HWND ActiveWindow()
{
    return native::ActiveWindow();
}

void ShowWaitCursor()
{
    native::ShowWaitCursor();
}

void RestoreCursor()
{
    // The dialogs show the arrow.
    native::ShowArrowCursor();
}

}  // namespace host
