// SPDX-License-Identifier: MIT
// The prompts the layer asks through, and the window system's own behind them.
#include "Prompts.h"

#include "Host.h"
#include "WinApp.h"

namespace {

// Keeps empty parts, which ReadFileFilter needs to see the end of its list: "a|b||" gives "a",
// "b", "" and "".
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // For the last part `end` is npos, and the count is then still large enough for substr to
        // run to the end of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The message boxes and file dialog of the window system, through its host.
class CSystemPrompts final : public CPrompts {
public:
    int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                   UINT type) override
    {
        return host::ShowMessageBox(parent, text, caption, type);
    }

    bool ChooseFile(HWND parent, const FileDialogRequest& request, std::string& path) override
    {
        return host::ChooseFile(parent, request, ReadFileFilter(request.filter), path);
    }
};

}  // namespace

std::vector<FileFilter> ReadFileFilter(const std::string& filter)
{
    std::vector<FileFilter> filters;
    const std::vector<std::string> parts = Split(filter, '|');
    // Steps by pairs: "Songs|*.mp3;*.wav||" splits into four parts, gives one pair with two
    // patterns, and stops at the empty third part. The bound on i + 1 drops a description without
    // patterns.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        filters.push_back({parts[i], Split(parts[i + 1], ';')});
    return filters;
}

CPrompts& AfxSystemPrompts()
{
    static CSystemPrompts prompts;
    return prompts;
}

CPrompts& AfxGetPrompts()
{
    // Asked anew on each call, so a replacement set with SetPrompts answers from the next prompt
    // on.
    const CWinApp* app = AfxGetApp();
    if (app != nullptr && app->GetPrompts() != nullptr)
        return *app->GetPrompts();
    return AfxSystemPrompts();
}
