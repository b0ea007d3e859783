// The folder walk on Windows, through std::filesystem. A folder the walk is already
// inside is known by its identity (fs::equivalent), since a junction, or a Unix folder
// link under Wine, shows itself as a plain folder.

#include "FolderWalk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// Whether `inner` lies in the folder `outer` or below it, both made canonical.
bool LiesWithin(const fs::path& inner, const fs::path& outer)
{
    std::error_code error;
    const fs::path a = fs::canonical(inner, error);
    if (error)
        return false;
    const fs::path b = fs::canonical(outer, error);
    if (error)
        return false;
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return ai != a.end();
}

class Walk {
public:
    Walk(const WalkOptions& options, std::vector<FoundFile>& found, const WalkListener& listener)
        : m_options(options),
          m_found(found),
          m_listener(listener)
    {
    }

    bool Complete() const { return m_complete; }

    void Folder(const fs::path& folder)
    {
        if (IsAncestor(folder))
            return;
        std::vector<Named> entries;
        List(folder, entries);
        m_ancestors.push_back(folder);
        for (const Named& named : entries)
            Entry(named.entry, named.name, folder);
        m_ancestors.pop_back();
    }

private:
    bool IsAncestor(const fs::path& folder) const
    {
        return std::any_of(m_ancestors.begin(), m_ancestors.end(), [&](const fs::path& above) {
            std::error_code error;
            return fs::equivalent(above, folder, error) && !error;
        });
    }

    struct Named {
        std::string name;  // the entry's own name, the sort key
        fs::directory_entry entry;
    };

    void List(const fs::path& folder, std::vector<Named>& entries)
    {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error))
            entries.push_back({it->path().filename().string(), *it});
        std::sort(entries.begin(), entries.end(),
                  [](const Named& a, const Named& b) { return a.name < b.name; });
        if (error)
            Problem(folder, error);
    }

    void Entry(const fs::directory_entry& entry, const std::string& name, const fs::path& folder)
    {
        std::error_code error;
        const bool link = entry.is_symlink(error);
        if (!error && !link && entry.is_directory(error))
            return Folder(entry.path());
        if (error)
            return Problem(entry.path(), error);
        if (!m_options.allFiles && !IsMpegAudioName(name))
            return;
        const bool regular = entry.is_regular_file(error);
        if (error)
            return Problem(entry.path(), error);
        if (!regular)
            return;
        if (link && m_options.forWriting && !LiesWithin(entry.path(), folder)) {
            if (m_listener.skipped)
                m_listener.skipped(entry.path().string(),
                                   "a link to a file outside the folder it is in");
            return;
        }
        std::uintmax_t size = 0;
        if (m_options.sizes)
            size = entry.file_size(error);
        FoundFile file{entry.path().string(), error ? 0 : static_cast<std::uint64_t>(size), false};
        if (m_options.forWriting)
            file.identified = IdentityOf(file.path, file.identity);
        m_found.push_back(file);
    }

    void Problem(const fs::path& path, const std::error_code& error)
    {
        m_complete = false;
        if (m_listener.problem)
            m_listener.problem(path.string(), error.message());
    }

    const WalkOptions& m_options;
    std::vector<FoundFile>& m_found;
    const WalkListener& m_listener;
    std::vector<fs::path> m_ancestors;  // the folders from the argument down to this one
    bool m_complete = true;
};

}  // namespace

bool IsFolder(const std::string& argument)
{
    std::error_code error;
    return fs::is_directory(fs::status(argument, error));
}

std::uint64_t SizeOf(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

bool IdentityOf(const std::string& path, FileIdentity& identity)
{
    // Only a plain file by its name: opening a device or a pipe can act on it.
    char full[MAX_PATH];
    const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full || std::string(full, length).rfind("\\\\.\\", 0) == 0)
        return false;
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    // Opened for no access at all, so no share mode of another program stands in the way.
    const HANDLE file =
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(file, &info) != FALSE;
    ::CloseHandle(file);
    if (known) {
        identity.device = info.dwVolumeSerialNumber;
        identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }
    return known;
}

bool WalkFolder(const std::string& folder, const WalkOptions& options,
                std::vector<FoundFile>& found, const WalkListener& listener)
{
    Walk walk(options, found, listener);
    walk.Folder(folder);
    return walk.Complete();
}
