// SPDX-License-Identifier: MIT
#pragma once
// The files a command line names: files as given, folders walked recursively.
//
// A folder's entries are taken in name order (the bytes of the name, so the order is the
// same in every locale), each subfolder where its name falls. In folders only regular
// files are taken, and without `allFiles` only those whose names end in .mp3, .mp2, .mp1
// or .mpa in any case. A symbolic link to a file counts as that file, except in a walk
// for writing, where one that leads out of the folder it is in is skipped: whoever made
// the folder (an unpacked download, a shared folder) could otherwise pick any file of
// the user's for the write. A link to a folder is not followed, and a folder the walk is
// already inside (a bind mount, a Windows junction) is not entered again, so nothing
// makes the walk loop or visit a folder twice. A name given on the command line is
// always taken (a file that cannot be read is then reported like any other), and a link
// given there to a folder is walked: the user named it.
//
// On POSIX the walk holds a descriptor of each folder it is inside and opens the next
// one relative to it, so its cost grows with the number of entries, not with the depth,
// and folders past PATH_MAX are walked too.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileAccess.h"

struct FoundFile {
    std::string path;
    std::uint64_t size = 0;   // 0 unless sizes were asked for, or when it is unknown
    bool named = false;       // given on the command line, not found in a folder
    bool identified = false;  // in a walk for writing, where the system tells it:
    FileIdentity identity{};  // the file the name led to when it was found
};

struct WalkOptions {
    bool allFiles = false;  // every regular file in folders, not only MPEG audio names
    bool sizes = false;     // look up each file's size (a stat per file)
    // For writing: links that lead out of the folder they are in are skipped, and each
    // file's identity is found out, so that a file reached by two names is written once.
    bool forWriting = false;
};

// What the walk tells as it goes, each called on the walking thread.
struct WalkListener {
    // An entry that could not be read: a folder that cannot be listed, an entry whose
    // kind cannot be found out. `cause` is the system's message.
    std::function<void(const std::string& path, const std::string& cause)> problem;
    // An entry left out on purpose, and why (a writing walk's link out of its folder).
    std::function<void(const std::string& path, const std::string& reason)> skipped;
    // A folder named on the command line, read whole, in which no file was found.
    std::function<void(const std::string& folder)> empty;
};

// Appends the files of `arguments` to `found`, in order. False when anything could not
// be read (each was passed to `problem`, and the walk went on).
bool FindFiles(const std::vector<std::string>& arguments, const WalkOptions& options,
               std::vector<FoundFile>& found, const WalkListener& listener);

// True for a name ending in .mp3, .mp2, .mp1 or .mpa, in any case.
bool IsMpegAudioName(const std::string& name);

// The path of `name` in the folder `folder`, as the walk writes it.
std::string JoinPath(const std::string& folder, const std::string& name);
