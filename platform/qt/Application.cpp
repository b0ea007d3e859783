// SPDX-License-Identifier: MIT
// The seam's process side over Qt: the Qt application, its event loop, the program's name
// and arguments as Qt has them, the windows in front, the cursor.
#include <QApplication>
#include <QCursor>

#include "Host.h"
#include "QtHost.h"
#include "TextForm.h"

namespace {

// The Qt application, which also keeps the program's own arguments as the bytes they
// were: QCoreApplication::arguments() has them as text, where a byte that is no UTF-8
// (a file of an old archive or another system's disk) is U+FFFD and names no file.
class QtApplication final : public QApplication {
public:
    QtApplication(int& argc, char* argv[])
        : QApplication(argc, argv)
    {
        // Qt has taken its own options out of argc and argv by now.
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
    }

    std::vector<std::string> arguments;
};

struct QtSession final : host::Session {
    QtSession(int& argc, char* argv[])
        : application(argc, argv)
    {
    }
    QtApplication application;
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
    // The arguments Qt leaves once it has taken its own (-platform, -style, ...), as
    // bytes, where the session made the Qt application; a host that made its own gets
    // Qt's text of them.
    if (const auto* ours = dynamic_cast<const QtApplication*>(QCoreApplication::instance()))
        return ours->arguments;
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> bytes;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        bytes.push_back(TextToBytes(arguments[i], TextForm::FileName));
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
