#include "WinApp.h"

#include <QApplication>
#include <QCursor>

#include "QtHost.h"
#include "QtPrompts.h"
#include "Resources.h"

namespace {

std::string ExecutableName()
{
    // Qt's default application name is the executable's file name.
    return QCoreApplication::applicationName().toStdString();
}

}  // namespace

void AfxNameApplication(CWinApp& app)
{
    if (app.m_strAppName.empty())
        app.m_strAppName = ExecutableName();
}

int AfxWinMain(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    AfxNameApplication(*app);
    if (!app->InitInstance())
        return app->ExitInstance();
    QApplication::exec();
    return app->ExitInstance();
}

struct CWinAppHost::Instance {
    Instance(int& argc, char* argv[]) : qtApp(argc, argv) {}
    QApplication qtApp;
};

CWinAppHost::CWinAppHost(int& argc, char* argv[])
    : m_pInstance(std::make_unique<Instance>(argc, argv))
{
    if (CWinApp* app = AfxGetApp())
        AfxNameApplication(*app);
}

CWinAppHost::~CWinAppHost() = default;

int AfxMessageBox(const std::string& text, UINT type)
{
    const CWinApp* app = AfxGetApp();
    const std::string caption =
        app != nullptr && !app->GetAppName().empty() ? app->GetAppName() : ExecutableName();
    CQtPrompts fallback;
    return AfxGetPrompts(fallback).MessageBox(AfxGetHwnd(QApplication::activeWindow()), text,
                                              caption, type);
}

CPrompts& AfxGetPrompts(CQtPrompts& fallback)
{
    const CWinApp* app = AfxGetApp();
    if (app != nullptr && app->GetPrompts() != nullptr)
        return *app->GetPrompts();
    return fallback;
}

CWaitCursor::CWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
