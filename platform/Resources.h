// SPDX-License-Identifier: MIT
#pragma once
// Resources as data: dialog templates, string table and icons, looked up by number the
// way a Windows program finds them in its own module. The program defines
// AfxGetModuleResources() beside its templates; a test may put another table in its
// place through CWinApp::SetResources.
//
// A dialog template gives each control's rectangle in dialog units: a horizontal unit
// is a quarter of the dialog font's average character width, a vertical unit an eighth
// of its height. The window system turns them into pixels when it builds the window.

#include <cstddef>
#include <cstdint>

#include "Afx.h"

enum class ControlKind {
    Static,    // a line of text
    Icon,      // a static picture: the icon resource `iconId`, at its own size
    Edit,      // single-line, or multi-line with ES_MULTILINE
    Button,    // push button
    ComboBox,  // drop-down list
};

// Control and window styles. The bits are ours; the names say what each asks for.
constexpr DWORD WS_TABSTOP = 1u << 0;
constexpr DWORD WS_GROUP = 1u << 1;
constexpr DWORD WS_BORDER = 1u << 2;
constexpr DWORD WS_VSCROLL = 1u << 3;
constexpr DWORD ES_AUTOHSCROLL = 1u << 4;
constexpr DWORD ES_MULTILINE = 1u << 5;
constexpr DWORD ES_READONLY = 1u << 6;
constexpr DWORD ES_WANTRETURN = 1u << 7;
constexpr DWORD BS_DEFPUSHBUTTON = 1u << 8;
constexpr DWORD CBS_DROPDOWNLIST = 1u << 9;
constexpr DWORD CBS_SORT = 1u << 10;
constexpr DWORD SS_NOPREFIX = 1u << 11;

constexpr DWORD DS_MODALFRAME = 1u << 16;
constexpr DWORD WS_POPUP = 1u << 17;
constexpr DWORD WS_CAPTION = 1u << 18;
constexpr DWORD WS_SYSMENU = 1u << 19;
constexpr DWORD WS_VISIBLE = 1u << 20;
constexpr DWORD WS_MINIMIZEBOX = 1u << 21;
constexpr DWORD WS_MAXIMIZEBOX = 1u << 22;
constexpr DWORD WS_THICKFRAME = 1u << 23;
constexpr DWORD WS_EX_APPWINDOW = 1u << 24;

// How a control's text meets the bytes the program holds.
enum class TextForm {
    // UTF-8: the program's own texts, and what a user types into an edit. (The dialogs
    // turn tag fields into the code page of the tag themselves; CEditFilter says what an
    // edit takes.)
    Text,
    // A file's name: the bytes the file system names it by. On Windows that is UTF-8 too
    // (a lone surrogate of a UTF-16 name in its three-byte form); on Linux any bytes,
    // shown as UTF-8 where they are and so that the text maps back to the same bytes
    // where they are not.
    FileName,
};

struct ControlTemplate {
    int id;  // -1 for controls the program never addresses
    ControlKind kind;
    const char* text;
    DWORD style;
    int x, y, cx, cy;
    TextForm form = TextForm::Text;
    int iconId = 0;  // ControlKind::Icon only
    // What a screen reader calls the control, where neither its text nor the label
    // before it says what it is: an edit without a label of its own, a button whose
    // text is a sign. nullptr: its text or its label, as the window system finds them.
    const char* accessibleName = nullptr;
};

struct DialogTemplate {
    int id;
    const char* caption;
    DWORD style;
    int cx, cy;
    int pointSize;
    const char* fontName;
    const ControlTemplate* controls;  // in tab order
    std::size_t controlCount;
};

struct StringResource {
    int id;
    const char* text;
};

// The sizes of an icon's two images, in pixels: the big one stands for a window in the
// task switcher and is what a minimized dialog draws; the small one is in the title bar.
constexpr int kBigIconSize = 32;
constexpr int kSmallIconSize = 16;

// An icon group: the same picture at both sizes, as XPM text.
struct IconResource {
    int id;
    const char* const* image32;  // kBigIconSize square
    const char* const* image16;  // kSmallIconSize square
};

struct ResourceTable {
    const DialogTemplate* const* dialogs;
    std::size_t dialogCount;
    const StringResource* strings;
    std::size_t stringCount;
    const IconResource* icons;
    std::size_t iconCount;

    const DialogTemplate* FindDialog(int id) const
    {
        for (std::size_t i = 0; i < dialogCount; ++i) {
            if (dialogs[i]->id == id)
                return dialogs[i];
        }
        return nullptr;
    }

    // nullptr when missing.
    const char* FindString(int id) const
    {
        for (std::size_t i = 0; i < stringCount; ++i) {
            if (strings[i].id == id)
                return strings[i].text;
        }
        return nullptr;
    }

    const IconResource* FindIcon(int id) const
    {
        for (std::size_t i = 0; i < iconCount; ++i) {
            if (icons[i].id == id)
                return &icons[i];
        }
        return nullptr;
    }
};

// A rectangle in pixels.
struct PixelRect {
    int x, y, cx, cy;
};

// Dialog units per character of the dialog font: its average width is 4 horizontal
// units, its height 8 vertical ones.
constexpr int kDialogUnitsPerCharWidth = 4;
constexpr int kDialogUnitsPerCharHeight = 8;

// Rounded a * b / c, for non-negative a, as the window system scales dialog units.
constexpr int ScaleRounded(int a, int b, int c)
{
    return (a * b + c / 2) / c;
}

// A template rectangle in pixels, for a dialog font whose base units (its average
// character width and its height) are `baseWidth` and `baseHeight` pixels; rounded as
// the window system rounds.
constexpr PixelRect DialogUnitsToPixels(int baseWidth, int baseHeight, int x, int y, int cx, int cy)
{
    return {ScaleRounded(x, baseWidth, kDialogUnitsPerCharWidth),
            ScaleRounded(y, baseHeight, kDialogUnitsPerCharHeight),
            ScaleRounded(cx, baseWidth, kDialogUnitsPerCharWidth),
            ScaleRounded(cy, baseHeight, kDialogUnitsPerCharHeight)};
}

// Defined by the program, next to its templates.
const ResourceTable& AfxGetModuleResources();

// The table in use: the application object's replacement if it has one, else the
// program's own.
const ResourceTable& AfxGetResources();
