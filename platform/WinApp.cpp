// SPDX-License-Identifier: MIT
// The application object, its start-up and what it finds in the resource table: the same
// on every window system, which the host starts and runs.
#include "WinApp.h"

#include "Host.h"
#include "Prompts.h"
#include "Resources.h"

namespace {

// The one pointer to the application object, set by its constructor.
CWinApp* s_pApp = nullptr;

}  // namespace

void CCommandLineInfo::ParseArguments(const std::vector<std::string>& arguments, bool slashOptions)
{
    // Cleared first, so an object parsed twice does not keep the earlier file.
    m_strFileName.clear();
    bool options = true;
    bool named = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // A lone "-" counts as an option too; only after "--" can it be the file.
        const bool option =
            !argument.empty() && (argument[0] == '-' || (slashOptions && argument[0] == '/'));
        if (options && option) {
            const std::string* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
            // Skips at most one argument, and only if there is one. With "--codepage", "1251",
            // "a.mp3" and a ParseOption that returns 1, i goes from 0 to 1 here and to 2 in the
            // loop, so "a.mp3" becomes the file.
            i += static_cast<std::size_t>(ParseOption(argument, next) > 0 && next != nullptr);
            continue;
        }
        // A flag rather than a test for an empty name: an empty first argument still counts as the
        // file, and later ones are ignored.
        if (!named)
            m_strFileName = argument;
        named = true;
    }
}

int CCommandLineInfo::ParseOption(const std::string& /*option*/, const std::string* /*next*/)
{
    return 0;
}

CWinApp::CWinApp(const char* appName)
{
    if (appName != nullptr)
        m_strAppName = appName;
    // The first object constructed stays the application; a later one does not replace it, and its
    // destructor leaves the pointer alone.
    if (s_pApp == nullptr)
        s_pApp = this;
}

CWinApp::~CWinApp()
{
    if (s_pApp == this)
        s_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::OnHelp()
{
}

BOOL CWinApp::Enable3dControls()
{
    return TRUE;
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return AfxGetResources().FindIcon(static_cast<int>(id));
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const
{
    info.ParseArguments(host::CommandLineArguments(), host::SlashBeginsOption());
}

CWinApp* AfxGetApp()
{
    return s_pApp;
}

void AfxNameApplication(CWinApp& app)
{
    // A name given to the constructor is kept.
    if (app.m_strAppName.empty())
        app.m_strAppName = host::ExecutableName();
}

int AfxWinMain(int argc, char* argv[])
{
    // Started before the naming, which needs it, and held until the function returns, so that
    // ExitInstance still runs with the window system's side up.
    const std::unique_ptr<host::Session> session = host::StartSession(argc, argv);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    AfxNameApplication(*app);
    // ExitInstance gives the exit status on this path too, without the message loop.
    if (!app->InitInstance())
        return app->ExitInstance();
    host::RunMessageLoop();
    return app->ExitInstance();
}

CWinAppHost::CWinAppHost(int& argc, char* argv[])
    : m_pSession(host::StartSession(argc, argv))
{
    // The session is already running here, as the initializer list comes before the body.
    if (CWinApp* app = AfxGetApp())
        AfxNameApplication(*app);
}

// Defined here and not in the header, where host::Session is only declared: the unique_ptr needs
// the complete type to delete it.
CWinAppHost::~CWinAppHost() = default;

void AfxEnableControlContainer()
{
}

int AfxMessageBox(const std::string& text, UINT type)
{
    const CWinApp* app = AfxGetApp();
    const std::string caption =
        app != nullptr && !app->GetAppName().empty() ? app->GetAppName() : host::ExecutableName();
    return AfxGetPrompts().MessageBox(host::ActiveWindow(), text, caption, type);
}

std::string AfxLoadString(UINT id)
{
    // FindString gives nullptr for a missing id, from which a std::string must not be built.
    const char* text = AfxGetResources().FindString(static_cast<int>(id));
    return text != nullptr ? std::string(text) : std::string();
}

CWaitCursor::CWaitCursor()
{
    host::ShowWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    host::RestoreCursor();
}
