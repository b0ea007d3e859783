#pragma once
// The file system of the platform being built for; the record's plain Analyze and
// WriteTag use it.

#include "PosixFileSystem.h"

using NativeFileSystem = PosixFileSystem;
