// SPDX-License-Identifier: MIT
#include "FileWalk.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "FolderWalk.h"

namespace {

constexpr const char* kMpegAudioExtensions[] = {".mp3", ".mp2", ".mp1", ".mpa"};

bool EndsWithIgnoringCase(const std::string& name, const std::string& ending)
{
    if (name.size() < ending.size())
        return false;
    return std::equal(ending.begin(), ending.end(), name.end() - ending.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a))
            == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool IsMpegAudioName(const std::string& name)
{
    return std::any_of(std::begin(kMpegAudioExtensions), std::end(kMpegAudioExtensions),
                       [&](const char* ending) { return EndsWithIgnoringCase(name, ending); });
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
#ifdef _WIN32
    if (last == '\\' || last == '/' || last == ':')
        return folder + name;
    return folder + "\\" + name;
#else
    return last == '/' ? folder + name : folder + "/" + name;
#endif
}

bool FindFiles(const std::vector<std::string>& arguments, const WalkOptions& options,
               std::vector<FoundFile>& found, const WalkListener& listener)
{
    bool complete = true;
    for (const std::string& argument : arguments) {
        if (!IsFolder(argument)) {
            FoundFile file{argument, options.sizes ? SizeOf(argument) : 0, true};
            if (options.forWriting)
                file.identified = IdentityOf(argument, file.identity);
            found.push_back(file);
            continue;
        }
        const std::size_t before = found.size();
        const bool whole = WalkFolder(argument, options, found, listener);
        complete = whole && complete;
        // Only a folder read whole is known to hold no file to take.
        if (whole && found.size() == before && listener.empty)
            listener.empty(argument);
    }
    return complete;
}
