#include "FileWalk.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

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

std::uint64_t SizeOf(const fs::directory_entry& entry, const WalkOptions& options)
{
    if (!options.sizes)
        return 0;
    std::error_code error;
    const std::uintmax_t size = entry.file_size(error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

class Walk {
public:
    Walk(const WalkOptions& options, std::vector<FoundFile>& found, const WalkProblem& problem)
        : m_options(options),
          m_found(found),
          m_problem(problem)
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
            Entry(named.entry, named.name);
        m_ancestors.pop_back();
    }

private:
    // A folder that is one of those the walk is inside: reached again through a link the
    // listing did not show as one (a junction on Windows, a folder link under Wine, a
    // bind mount). Not followed, like any link to a folder.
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

    // The folder's entries in name order. One that cannot be listed is reported; the
    // entries read before an error in the middle of a listing are still walked.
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

    // The kinds come from the listing where the system gives them, so only links and
    // sizes cost a stat.
    void Entry(const fs::directory_entry& entry, const std::string& name)
    {
        std::error_code error;
        const bool link = entry.is_symlink(error);
        if (!error && !link && entry.is_directory(error))
            return Folder(entry.path());
        if (error)
            return Problem(entry.path(), error);
        if (!m_options.allFiles && !IsMpegAudioName(name))
            return;
        // A link counts as what it points to; one to a folder is not followed.
        const bool regular = entry.is_regular_file(error);
        if (error)
            return Problem(entry.path(), error);
        if (regular)
            m_found.push_back({entry.path().string(), SizeOf(entry, m_options)});
    }

    void Problem(const fs::path& path, const std::error_code& error)
    {
        m_complete = false;
        m_problem(path.string(), error.message());
    }

    const WalkOptions& m_options;
    std::vector<FoundFile>& m_found;
    const WalkProblem& m_problem;
    std::vector<fs::path> m_ancestors;  // the folders from the argument down to this one
    bool m_complete = true;
};

}  // namespace

bool IsMpegAudioName(const std::string& name)
{
    return std::any_of(std::begin(kMpegAudioExtensions), std::end(kMpegAudioExtensions),
                       [&](const char* ending) { return EndsWithIgnoringCase(name, ending); });
}

bool FindFiles(const std::vector<std::string>& arguments, const WalkOptions& options,
               std::vector<FoundFile>& found, const WalkProblem& problem)
{
    Walk walk(options, found, problem);
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (fs::is_directory(fs::status(argument, error))) {
            walk.Folder(argument);
            continue;
        }
        const std::uintmax_t size = options.sizes ? fs::file_size(argument, error) : 0;
        found.push_back({argument, error ? 0 : static_cast<std::uint64_t>(size)});
    }
    return walk.Complete();
}
