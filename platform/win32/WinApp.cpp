// Start-up on Win32: the common controls, the application's name from its executable,
// InitInstance, and the thread's message loop when it asks for one.
#include "WinApp.h"

#include "Native.h"
#include "Prompts.h"

namespace {

bool IsOption(const std::string& argument)
{
    return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

}  // namespace

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const
{
    // The program has no options; "--" ends them, so that a file whose name begins with
    // '-' can be named too.
    info.m_strFileName.clear();
    bool options = true;
    for (const std::string& argument : native::CommandLineArguments()) {
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && IsOption(argument))
            continue;
        info.m_strFileName = argument;
        return;
    }
}

void AfxNameApplication(CWinApp& app)
{
    if (app.m_strAppName.empty())
        app.m_strAppName = native::ExecutableName();
}

int AfxWinMain(int /*argc*/, char* /*argv*/[])
{
    native::StartWindowSystem();
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    AfxNameApplication(*app);
    if (!app->InitInstance())
        return app->ExitInstance();
    native::RunMessageLoop();
    return app->ExitInstance();
}

struct CWinAppHost::Instance {};

CWinAppHost::CWinAppHost(int& /*argc*/, char* /*argv*/[])
    : m_pInstance(std::make_unique<Instance>())
{
    native::StartWindowSystem();
    if (CWinApp* app = AfxGetApp())
        AfxNameApplication(*app);
}

CWinAppHost::~CWinAppHost() = default;

int AfxMessageBox(const std::string& text, UINT type)
{
    const CWinApp* app = AfxGetApp();
    const std::string caption =
        app != nullptr && !app->GetAppName().empty() ? app->GetAppName() : native::ExecutableName();
    return AfxGetPrompts().MessageBox(native::ActiveWindow(), text, caption, type);
}

CWaitCursor::CWaitCursor()
{
    native::ShowWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    native::ShowArrowCursor();
}
