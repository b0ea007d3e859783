// SPDX-License-Identifier: MIT
#pragma once
// The Win32 implementation's own face, for code that drives the real windows: the
// dialog tests, the screenshot tool. Not on the dialogs' include path. Everything here is
// in plain C++ terms, so that both a file holding the shared headers and one holding
// <windows.h> can include it (the two never meet in one file).

#include <string>
#include <vector>

struct FileFilter;

// A file dialog's filters in the form GetOpenFileNameW takes (in UTF-8 here): each
// description and its patterns (separated by ';') ended by a NUL, the list ended by a
// second NUL; "" for none.
std::string AfxToOpenFileNameFilter(const std::vector<FileFilter>& filters);

// The window property the layer sets on a dialog it runs modally, so that a host can
// tell a modal dialog from a modeless one by its window alone.
constexpr const char* kAfxModalProperty = "Quorvane.Modal";
