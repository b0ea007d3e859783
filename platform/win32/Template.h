// SPDX-License-Identifier: MIT
#pragma once
// A dialog template of the shared table as the window system reads it: an in-memory
// DLGTEMPLATEEX, with the table's styles translated into the system's own bits, its
// font and its rectangles in dialog units, which the system turns into pixels.

#include <cstdint>
#include <vector>

#include "Resources.h"

std::vector<std::uint16_t> BuildDialogTemplate(const DialogTemplate& dialog);

// The window system's style bits for a control, and for the dialog with its extended
// style.
std::uint32_t NativeControlStyle(const ControlTemplate& control);
std::uint32_t NativeDialogStyle(DWORD style);
std::uint32_t NativeDialogExStyle(DWORD style);
