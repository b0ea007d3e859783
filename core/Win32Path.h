// SPDX-License-Identifier: MIT
#pragma once
// Paths on Windows, where the program holds them as UTF-8 (a lone surrogate in its
// three-byte form, see Utf16.h) and the system names files in UTF-16: a path made ready
// for the wide ("W") functions, and what its name alone says about it. The file layer
// and the command line's folder walk both open by these names, so that no name passes
// through the ANSI code page. Windows builds only.

#include <string>

namespace win32path {

// What a path names, by its name alone: opening a device can act on it (a modem, a
// tape), and opening a named pipe connects to its server, so those are known before
// anything is opened.
enum class Kind {
    // A name of the file system; `wide` is the full path, with the "\\?\" prefix where
    // it is longer than the functions take without one (MAX_PATH).
    File,
    // A device, a pipe or a mailslot: the "\\.\" namespace (where a reserved name such
    // as NUL, CON or COM1 leads too), a "\\?\" path that names no drive, UNC share or
    // volume, and a UNC path to a server's pipes or mailslots.
    Device,
    // No name at all: bytes that are no UTF-8, an embedded zero, a path Windows cannot
    // make absolute.
    NotAName,
};

// `path` made absolute and normalised as Windows does it (GetFullPathNameW: the current
// folder, "." and "..", '/' as '\'), in UTF-16 in `wide`, and what it names. A name that
// ends in a dot or a space, which Windows would cut, is kept whole (in the "\\?\" form).
Kind Prepare(const std::string& path, std::wstring& wide);

}  // namespace win32path
