// SPDX-License-Identifier: MIT
// The program's resources: the templates of the main dialog (102) and the About box
// (100), the string table and the icon. Rectangles are in dialog units (x, y, width,
// height); controls are listed in tab order.

#include <iterator>

#include "Resource.h"
#include "Resources.h"
#include "Version.h"

#include "icons/quorvane-16.xpm"
#include "icons/quorvane-32.xpm"

namespace {

constexpr DWORD kStatic = WS_GROUP;
constexpr DWORD kEdit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kButton = WS_TABSTOP;

// clang-format off
constexpr ControlTemplate kMainControls[] = {
    {-1, ControlKind::Static, "To load an MP3 file's information, click the '...' button.",
     kStatic, 7, 7, 168, 8},
    // The line above explains the path box rather than naming it, and "..." is no word.
    {IDC_FILE_PATH, ControlKind::Edit, "", kEdit, 7, 17, 201, 12, TextForm::FileName, 0,
     "File path"},
    {IDC_BROWSE, ControlKind::Button, "...", kButton, 210, 17, 14, 12, TextForm::Text, 0,
     "Browse"},
    {-1, ControlKind::Static, "&Title:", kStatic, 7, 36, 16, 8},
    {IDC_TITLE, ControlKind::Edit, "", kEdit, 31, 34, 83, 12},
    {-1, ControlKind::Static, "&Artist:", kStatic, 7, 50, 18, 8},
    {IDC_ARTIST, ControlKind::Edit, "", kEdit, 31, 48, 83, 12},
    {-1, ControlKind::Static, "A&lbum:", kStatic, 7, 64, 22, 8},
    {IDC_ALBUM, ControlKind::Edit, "", kEdit, 31, 62, 59, 12},
    // The track number has no label of its own: it sits beside the album.
    {IDC_TRACK, ControlKind::Edit, "", kEdit, 91, 62, 23, 12, TextForm::Text, 0, "Track"},
    {-1, ControlKind::Static, "&Year:", kStatic, 7, 79, 18, 8},
    {IDC_YEAR, ControlKind::Edit, "", kEdit, 31, 76, 25, 13},
    // The genre list sits beside the year, whose label names the year only.
    {IDC_GENRE, ControlKind::ComboBox, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 57, 76,
     57, 67, TextForm::Text, 0, "Genre"},
    {-1, ControlKind::Static, "Co&mment:", kStatic, 7, 93, 32, 8},
    {IDC_COMMENT, ControlKind::Edit, "", kEdit, 41, 91, 73, 12},
    {IDC_REMOVE_TAG, ControlKind::Button, "Remove (Permanent)", kButton, 7, 107, 72, 14},
    // Read-only and wrapping; it holds the report, whose file line is a path.
    {IDC_INFO, ControlKind::Edit, "",
     ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | ES_WANTRETURN | WS_TABSTOP, 120, 34,
     104, 88, TextForm::FileName, 0, "File information"},
    {IDOK, ControlKind::Button, "OK", BS_DEFPUSHBUTTON | kButton, 174, 127, 50, 14},
    {IDC_SAVE_TAG, ControlKind::Button, "Save", kButton, 83, 107, 31, 14},
};
// clang-format on

constexpr DialogTemplate kMainDialog = {
    IDD_MAIN_DIALOG,
    "Quorvane",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_EX_APPWINDOW,
    231,
    148,
    8,
    "MS Sans Serif",
    kMainControls,
    std::size(kMainControls),
};

// clang-format off
constexpr ControlTemplate kAboutControls[] = {
    {-1, ControlKind::Icon, nullptr, 0, 11, 17, 20, 20, TextForm::Text, IDR_MAINFRAME},
    {-1, ControlKind::Static, "Quorvane Version " QUORVANE_VERSION_SHORT, SS_NOPREFIX | kStatic,
     40, 10, 119, 8},
    {-1, ControlKind::Static, "By the Quorvane developers", kStatic, 40, 25, 119, 8},
    {IDOK, ControlKind::Button, "OK", BS_DEFPUSHBUTTON | kButton, 178, 7, 50, 14},
};
// clang-format on

constexpr DialogTemplate kAboutBox = {
    IDD_ABOUTBOX,
    "About Quorvane",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    235,
    55,
    8,
    "MS Sans Serif",
    kAboutControls,
    std::size(kAboutControls),
};

constexpr const DialogTemplate* kDialogs[] = {&kAboutBox, &kMainDialog};

constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, "&About Quorvane..."},
};

constexpr IconResource kIcons[] = {
    {IDR_MAINFRAME, quorvane_32_xpm, quorvane_16_xpm},
};

constexpr ResourceTable kResources = {
    kDialogs, std::size(kDialogs), kStrings, std::size(kStrings), kIcons, std::size(kIcons),
};

}  // namespace

const ResourceTable& AfxGetModuleResources()
{
    return kResources;
}
