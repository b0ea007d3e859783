#pragma once
// The real Qt message boxes and file dialog behind the prompts seam (private to the
// Qt implementation).

#include <string>
#include <vector>

#include "Prompts.h"

class CQtPrompts final : public CPrompts {
public:
    int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool ChooseFile(HWND parent, const FileDialogRequest& request, std::string& path) override;
};

// The descriptions of a file dialog's filter string ("MP3's (*.mp3)|*.mp3|..."), as the
// program wrote them.
std::vector<std::string> FilterDescriptions(const std::string& filter);
