#pragma once
// The file system of the platform being built for; the record's plain Analyze and
// WriteTag use it.

#ifdef _WIN32
#include "Win32FileSystem.h"
using NativeFileSystem = Win32FileSystem;
#else
#include "PosixFileSystem.h"
using NativeFileSystem = PosixFileSystem;
#endif
