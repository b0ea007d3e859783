// SPDX-License-Identifier: MIT
#pragma once
// The application object and the start-up that runs it. The program defines exactly one
// object derived from CWinApp at namespace scope; its constructor runs before main and
// touches nothing of the window system. AfxWinMain then starts the window system's side,
// names the program after its executable, and calls InitInstance; when that returns
// FALSE the program ends without a message loop of its own.

#include <memory>
#include <string>
#include <vector>

#include "Afx.h"
#include "MessageMap.h"

class CPrompts;
class CWnd;
struct ResourceTable;
namespace host {
class Session;
}

// What the program's command line asks for: a file to open, and whatever options the
// program takes, which a class derived from this one reads (ParseOption).
class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;

    // Takes the file from `arguments` (the program's, without its own name): the first
    // one that is not an option, or the value of one. An option is an argument that
    // begins with '-', and where `slashOptions` (Windows, whose programs take "/x"
    // switches) one that begins with '/'; elsewhere "/x" is an absolute path. Each option
    // goes to ParseOption, before and after the file alike. "--" ends the options, so
    // that a file whose name begins with '-' can be named too.
    void ParseArguments(const std::vector<std::string>& arguments, bool slashOptions);

    std::string m_strFileName;  // the first argument that is not an option, or ""

protected:
    // An option of the program's own, as the argument gives it ("--codepage",
    // "--codepage=1251"), and `next`, the argument after it (nullptr: none): how many
    // arguments after it are its value, 0 or 1. By default none: the layer knows no
    // option, and each is passed over alone.
    virtual int ParseOption(const std::string& option, const std::string* next);
};

class CWinApp : public CCmdTarget {
public:
    // `appName` null: the program's name is its executable's name.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // The standard help handler. No help file comes with the program on this platform,
    // so it shows nothing and changes nothing.
    void OnHelp();

    // Three-dimensional control drawing: the controls are always drawn in the style of the
    // desktop, so there is nothing to switch on.
    BOOL Enable3dControls();

    HICON LoadIcon(UINT id) const;

    // Fills `info` from the command line the program was started with, in this system's
    // way of marking options; nothing else on it is read.
    void ParseCommandLine(CCommandLineInfo& info) const;

    const std::string& GetAppName() const { return m_strAppName; }

    // Replaces the message boxes and file dialog (nullptr: the window system's own).
    void SetPrompts(CPrompts* prompts) { m_pPrompts = prompts; }
    CPrompts* GetPrompts() const { return m_pPrompts; }

    // Replaces the program's resource table (nullptr: the program's own).
    void SetResources(const ResourceTable* resources) { m_pResources = resources; }
    const ResourceTable* GetResources() const { return m_pResources; }

    CWnd* m_pMainWnd = nullptr;

private:
    friend int AfxWinMain(int argc, char* argv[]);
    friend void AfxNameApplication(CWinApp& app);

    std::string m_strAppName;
    CPrompts* m_pPrompts = nullptr;
    const ResourceTable* m_pResources = nullptr;
};

// The application object, or nullptr before it is constructed and after it is destroyed.
CWinApp* AfxGetApp();

// The start-up: starts the window system's side (with Qt: the Qt application), runs
// InitInstance of the application object, and returns the program's exit status.
int AfxWinMain(int argc, char* argv[]);

// Gives an application object constructed without a name the executable's name; for
// hosts that start the window system's side themselves (tests, benchmarks). Needs it
// started (with Qt: the Qt application made).
void AfxNameApplication(CWinApp& app);

// For a host that runs dialogs without AfxWinMain (a benchmark, a tool): starts the
// window system's side (with Qt: the Qt application) for its lifetime and names the
// application object, if there is one, after the executable. With Qt, set
// QT_QPA_PLATFORM=offscreen before to run without a display.
class CWinAppHost {
public:
    CWinAppHost(int& argc, char* argv[]);
    CWinAppHost(const CWinAppHost&) = delete;
    CWinAppHost& operator=(const CWinAppHost&) = delete;
    ~CWinAppHost();

private:
    std::unique_ptr<host::Session> m_pSession;
};

// There are no hosted controls: nothing to enable.
void AfxEnableControlContainer();

// A message box captioned with the application's name, through the prompts seam.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);

// String `id` of the resource table; empty when the table has none.
std::string AfxLoadString(UINT id);

// Shows the wait cursor while it lives.
class CWaitCursor {
public:
    CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor();
};
