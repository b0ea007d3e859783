// SPDX-License-Identifier: MIT
#pragma once
// <windows.h> as the program's Windows code includes it: without the parts of the API it
// does not use (WIN32_LEAN_AND_MEAN leaves out OLE, RPC, the shell and the common
// dialogs), and without the min and max macros, which would break std::min, std::max
// and std::numeric_limits<T>::max().

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
