// The application object and what it finds in the resource table: the same on every
// window system. Starting the window system and its prompts are the implementation's.
#include "WinApp.h"

#include "Prompts.h"

#include "Resources.h"

namespace {

// The one pointer to the application object, set by its constructor.
CWinApp* s_pApp = nullptr;

}  // namespace

CWinApp::CWinApp(const char* appName)
{
    if (appName != nullptr)
        m_strAppName = appName;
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

CWinApp* AfxGetApp()
{
    return s_pApp;
}

void AfxEnableControlContainer()
{
}

std::string AfxLoadString(UINT id)
{
    const char* text = AfxGetResources().FindString(static_cast<int>(id));
    return text != nullptr ? std::string(text) : std::string();
}

CPrompts& AfxGetPrompts()
{
    const CWinApp* app = AfxGetApp();
    if (app != nullptr && app->GetPrompts() != nullptr)
        return *app->GetPrompts();
    return AfxSystemPrompts();
}
