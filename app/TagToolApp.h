#pragma once
// The application object: the layer's start-up calls InitInstance, which runs the main
// dialog modally and then ends the program.

#include "WinApp.h"

class CTagToolApp : public CWinApp {
public:
    CTagToolApp();

    BOOL InitInstance() override;

protected:
    const MessageMap* GetMessageMap() const override;
};
