#pragma once
// The files a command line names: files as given, folders walked recursively.
//
// A folder's entries are taken in name order (the bytes of the name, so the order is the
// same in every locale), each subfolder where its name falls. In folders only regular
// files are taken, and without `allFiles` only those whose names end in .mp3, .mp2, .mp1
// or .mpa in any case. A symbolic link to a file counts as that file; one to a folder is
// not followed, so no link can make the walk loop or visit a folder twice. A name given
// on the command line is always taken (a file that cannot be read is then reported by
// the analysis like any other), and a link given there to a folder is walked: the user
// named it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FoundFile {
    std::string path;
    std::uint64_t size = 0;  // 0 unless sizes were asked for, or when it is unknown
};

struct WalkOptions {
    bool allFiles = false;  // every regular file in folders, not only MPEG audio names
    bool sizes = false;     // look up each file's size (a stat per file)
};

// Called for each entry that could not be read: a folder that cannot be listed, an entry
// whose kind cannot be found out. `cause` is the system's message.
using WalkProblem = std::function<void(const std::string& path, const std::string& cause)>;

// Appends the files of `arguments` to `found`, in order. False when anything could not
// be read (each was passed to `problem`, and the walk went on).
bool FindFiles(const std::vector<std::string>& arguments, const WalkOptions& options,
               std::vector<FoundFile>& found, const WalkProblem& problem);

// True for a name ending in .mp3, .mp2, .mp1 or .mpa, in any case.
bool IsMpegAudioName(const std::string& name);
