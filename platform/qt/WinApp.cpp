#include "WinApp.h"

#include <QApplication>
#include <QCursor>
#include <QFile>

#include "Prompts.h"
#include "QtHost.h"
#include "Resources.h"

namespace {

std::string ExecutableName()
{
    // Qt's default application name is the executable's file name.
    return QCoreApplication::applicationName().toStdString();
}

}  // namespace

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const
{
    // The arguments Qt leaves once it has taken its own (-platform, -style, ...). An
    // argument that begins with '-' is an option, none of which the program has; "--"
    // ends the options, so that a file whose name begins with '-' can be named too.
    info.m_strFileName.clear();
    const QStringList arguments = QCoreApplication::arguments();
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && argument.startsWith(QLatin1Char('-')))
            continue;
        info.m_strFileName = QFile::encodeName(argument).toStdString();
        return;
    }
}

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
    Instance(int& argc, char* argv[])
        : qtApp(argc, argv)
    {
    }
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
    return AfxGetPrompts().MessageBox(AfxGetHwnd(QApplication::activeWindow()), text, caption,
                                      type);
}

CWaitCursor::CWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
