#pragma once
// The window system's own message boxes and file dialog (private to the layer).

#include "Prompts.h"

class CWin32Prompts final : public CPrompts {
public:
    int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool ChooseFile(HWND parent, const FileDialogRequest& request, std::string& path) override;
};
