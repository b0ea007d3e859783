// The seam's process side over Qt: the Qt application, its event loop, the program's name
// and arguments as Qt has them, the windows in front, the cursor.
#include <QApplication>
#include <QCursor>
#include <QFile>

#include "Host.h"
#include "QtHost.h"

namespace {

struct QtSession final : host::Session {
    QtSession(int& argc, char* argv[])
        : application(argc, argv)
    {
    }
    QApplication application;
};

}  // namespace

namespace host {

std::unique_ptr<Session> StartSession(int& argc, char* argv[])
{
    return std::make_unique<QtSession>(argc, argv);
}

void RunMessageLoop()
{
    QApplication::exec();
}

std::string ExecutableName()
{
    // Qt's default application name is the executable's file name.
    return QCoreApplication::applicationName().toStdString();
}

std::vector<std::string> CommandLineArguments()
{
    // The arguments Qt leaves once it has taken its own (-platform, -style, ...).
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> bytes;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        bytes.push_back(QFile::encodeName(arguments[i]).toStdString());
    return bytes;
}

bool SlashBeginsOption()
{
    // Built for Linux, where "/x" is an absolute path.
    return false;
}

HWND ActiveWindow()
{
    return AfxGetHwnd(QApplication::activeWindow());
}

void ShowWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void RestoreCursor()
{
    QApplication::restoreOverrideCursor();
}

}  // namespace host
