// SPDX-License-Identifier: MIT
#pragma once
// The one seam between the dialogs and the modal prompts of the desktop: message boxes
// and the file dialog. The layer asks through CPrompts; by default the window system's
// own dialogs answer, and a test puts its own in their place with CWinApp::SetPrompts,
// to read what was asked and give the answer.

#include <string>
#include <vector>

#include "Afx.h"

struct FileDialogRequest {
    BOOL openFileDialog = TRUE;
    std::string defaultExt;  // added to a typed name that has none
    std::string fileName;    // proposed name, may be empty
    DWORD flags = 0;         // OFN_ flags
    std::string title;       // caption of the dialog
    // Pairs of description and patterns, each ended by '|', the list ended by "||", as
    // the program gave them (ReadFileFilter reads it); patterns are separated by ';'.
    std::string filter;
};

// One pair of a filter string: "MP3's (*.mp3)" and its patterns, {"*.mp3"}.
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;

    bool operator==(const FileFilter& other) const
    {
        return description == other.description && patterns == other.patterns;
    }
};

// The pairs of a filter string, in its order. The list ends at its "||", at an empty
// description, or where a description has no patterns after it.
std::vector<FileFilter> ReadFileFilter(const std::string& filter);

class CPrompts {
public:
    virtual ~CPrompts() = default;

    // A modal message box; `type` holds the MB_ buttons and icon. Returns the button
    // pressed (IDOK, IDCANCEL, IDYES, ...).
    virtual int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                           UINT type) = 0;

    // A modal file dialog. True, with the full path as the program holds paths (UTF-8;
    // on Linux the name's own bytes), when the user chose a file.
    virtual bool ChooseFile(HWND parent, const FileDialogRequest& request, std::string& path) = 0;
};

// The prompts in use: the application object's replacement (CWinApp::SetPrompts), else
// the window system's own.
CPrompts& AfxGetPrompts();

// The window system's own message boxes and file dialog.
CPrompts& AfxSystemPrompts();
