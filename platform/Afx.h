// SPDX-License-Identifier: MIT
#pragma once
// The plain types and constants the dialog code is written with: the sizes and names of
// the window system the dialogs were designed on, given our own definitions so that the
// program reads the same on every platform. Values that travel only inside this layer
// are our own choice; the button, icon and command numbers are the well-known ones,
// since message-box answers and system-menu identifiers are compared with them.

#include <cstdint>
#include <string>

using BOOL = int;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

using UINT = unsigned int;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;

// A window handle: opaque to the dialogs; each implementation of the layer says what
// stands behind it.
struct HWND__;
using HWND = HWND__*;

// The files of one drop (WM_DROPFILES), read with DragQueryFile: opaque, like HWND.
struct HDROP__;
using HDROP = HDROP__*;

// Dialog results and message-box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message-box buttons (low four bits) and icon (next four bits).
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TYPEMASK = 0x0F;
constexpr UINT MB_ICONMASK = 0xF0;

// The messages a message map can route.
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_DROPFILES = 0x0233;

// Notification codes of WM_COMMAND.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x0300;

// WM_COMMAND's wParam: the control or command identifier in its low 16 bits, the
// notification code in the next 16.
constexpr WPARAM MakeCommandParam(UINT id, UINT code)
{
    return static_cast<WPARAM>(id & 0xFFFF) | (static_cast<WPARAM>(code & 0xFFFF) << 16);
}
constexpr UINT CommandIdOf(WPARAM wParam)
{
    return static_cast<UINT>(wParam & 0xFFFF);
}
constexpr UINT NotificationOf(WPARAM wParam)
{
    return static_cast<UINT>((wParam >> 16) & 0xFFFF);
}

// System commands. The low four bits of a system command are the system's own.
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// The help command an application routes to its help handler.
constexpr UINT ID_HELP = 0xE146;

// WM_SETICON's which-icon argument.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// GetSystemMetrics indices.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// Menu item flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

// One item of a menu.
struct MenuItem {
    UINT flags;        // MF_STRING or MF_SEPARATOR
    UINT id;           // the command it sends
    std::string text;  // empty for a separator; a tab separates the shortcut shown on the right
};

// File dialog flags.
constexpr DWORD OFN_HIDEREADONLY = 0x0004;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;
constexpr DWORD OFN_PATHMUSTEXIST = 0x0800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

// The index of DragQueryFile that asks for the number of files of a drop.
constexpr UINT kDropFileCount = 0xFFFFFFFF;

// Combo-box error result.
constexpr int CB_ERR = -1;
