// SPDX-License-Identifier: MIT
#pragma once
// The application object: the layer's start-up calls InitInstance, which runs the main
// dialog modally and then ends the program.

#include <string>

#include "CodePage.h"
#include "WinApp.h"

// The program's command line: a file to open and --codepage N (or --codepage=N), the
// code page of the tag's text, before or after the file.
class CTagToolCommandLineInfo : public CCommandLineInfo {
public:
    bool m_bCodePageGiven = false;
    std::string m_strCodePage;  // its value as given; "" when it had none

    // The page the command line names, else `otherwise`; false, with `why` said, when
    // --codepage names no page of the supported ones.
    bool CodePage(codepage::Page otherwise, codepage::Page& page, std::string& why) const;

protected:
    int ParseOption(const std::string& option, const std::string* next) override;
};

class CTagToolApp : public CWinApp {
public:
    CTagToolApp();

    BOOL InitInstance() override;
    // 0, or 2 when the command line was wrong.
    int ExitInstance() override;

protected:
    const MessageMap* GetMessageMap() const override;

private:
    int m_nExitStatus = 0;
};
