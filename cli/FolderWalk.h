// SPDX-License-Identifier: MIT
#pragma once
// The walk of one folder named on the command line, as each system does it; FileWalk.cpp
// puts the arguments together. See FileWalk.h for the rules.

#include <cstdint>
#include <string>
#include <vector>

#include "FileWalk.h"

// Whether `argument` names a folder, through links.
bool IsFolder(const std::string& argument);

// The size of a named file, 0 where it cannot be found out.
std::uint64_t SizeOf(const std::string& path);

// The identity of the file a name leads to; false where it cannot be found out.
bool IdentityOf(const std::string& path, FileIdentity& identity);

// Appends the files below `folder` to `found`. False when any entry could not be read.
bool WalkFolder(const std::string& folder, const WalkOptions& options,
                std::vector<FoundFile>& found, const WalkListener& listener);
