#pragma once
// The Win32 implementation's own face, for code that drives the real windows: the
// dialog tests, the screenshot tool. Not on the dialogs' include path. Everything here is
// in the shared interface's terms; a host that needs the Win32 API itself keeps it in a
// file of its own, since <windows.h> and the shared headers do not meet.

#include <string>

#include "Afx.h"

// The program's filter string ("Desc|patterns|...||") in the form GetOpenFileNameA takes:
// each pair NUL-separated, the list ended by two NULs.
std::string AfxToOpenFileNameFilter(const std::string& filter);
