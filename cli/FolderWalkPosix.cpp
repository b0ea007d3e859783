// SPDX-License-Identifier: MIT
// The folder walk on POSIX: descriptors relative to the folder above (openat, fdopendir),
// the folders the walk is inside known by their device and inode, so that neither the
// depth nor a path's length costs more than the entries themselves.

#include "FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string CauseOf(int error)
{
    return std::generic_category().message(error);
}

// Owns a descriptor; closes it on every path.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

using Identity = std::pair<dev_t, ino_t>;

struct Entry {
    std::string name;  // the sort key: the name's bytes
    unsigned char type;
};

// A folder the walk is inside, and how far it has come through its entries.
struct Level {
    Descriptor folder;
    Identity identity;
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::size_t pathSize = 0;  // its path is the walk's path up to here
};

// Where a descriptor leads, as the system names it: the one name a file has that no
// link can make up. Empty where it cannot say.
std::string ResolvedPath(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
        if (n < 0)
            return "";
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Whether `inner` lies in the folder `outer` or below it; both resolved paths.
bool LiesWithin(const std::string& inner, const std::string& outer)
{
    if (outer == "/")
        return !inner.empty() && inner[0] == '/';
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0
        && inner[outer.size()] == '/';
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

    // Walks the folder `folder` named on the command line, which may be reached through
    // links. The folders it is inside are a list, not calls within calls, and their paths
    // one string that grows and shrinks: a folder nested tens of thousands deep, with long
    // names, would otherwise exhaust the stack and hold a path for every level.
    void Run(const std::string& folder)
    {
        m_path = folder;
        Enter(AT_FDCWD, folder, true);
        while (!m_levels.empty()) {
            Level& level = m_levels.back();
            if (level.next == level.entries.size()) {
                m_inside.erase(level.identity);
                m_levels.pop_back();
                continue;
            }
            const Entry entry = std::move(level.entries[level.next++]);
            m_path = JoinPath(m_path.substr(0, level.pathSize), entry.name);
            Take(level.folder.Get(), entry);  // may enter a folder: `level` is then stale
        }
    }

private:
    // The folder named `name` in the folder `at` (a descriptor, or AT_FDCWD), whose path
    // the walk's path is now: its entries are taken next. A folder named on the command
    // line may be reached through links.
    void Enter(int at, const std::string& name, bool named)
    {
        const int noFollow = named ? 0 : O_NOFOLLOW;
        Descriptor folder(
            ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow));
        struct stat st {};
        if (!folder.IsOpen() || ::fstat(folder.Get(), &st) != 0)
            return Problem(m_path, errno);
        const Identity identity{st.st_dev, st.st_ino};
        if (!m_inside.insert(identity).second)
            return;  // a folder the walk is already inside, reached again (a bind mount)
        std::vector<Entry> entries;
        List(folder.Get(), m_path, entries);
        m_levels.push_back({std::move(folder), identity, std::move(entries), 0, m_path.size()});
    }

    // The folder's entries in name order. One that cannot be listed is reported; the
    // entries read before an error in the middle of a listing are still walked.
    void List(int folder, const std::string& path, std::vector<Entry>& entries)
    {
        // The listing takes a descriptor of its own: closedir closes it, and the walk
        // still needs this one for the entries.
        const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (dir == nullptr) {
            const int error = errno;
            if (listing >= 0)
                ::close(listing);
            return Problem(path, error);
        }
        for (;;) {
            errno = 0;
            const dirent* e = ::readdir(dir);
            if (e == nullptr)
                break;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                entries.push_back({e->d_name, e->d_type});
        }
        const int error = errno;
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        if (error != 0)
            Problem(path, error);
    }

    // The kinds come from the listing where the system gives them, so only links, sizes
    // and file systems that do not give kinds cost a stat.
    void Take(int folder, const Entry& entry)
    {
        const std::string& path = m_path;
        unsigned char type = entry.type;
        struct stat st {};
        const bool statted = type == DT_UNKNOWN;
        if (statted) {
            if (::fstatat(folder, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return Problem(path, errno);
            type = S_ISDIR(st.st_mode) ? DT_DIR
                : S_ISLNK(st.st_mode)  ? DT_LNK
                : S_ISREG(st.st_mode)  ? DT_REG
                                       : DT_FIFO;
        }
        if (type == DT_DIR)
            return Enter(folder, entry.name, false);
        if (type != DT_REG && type != DT_LNK)
            return;  // a FIFO, socket or device is never a file to take
        if (!m_options.allFiles && !IsMpegAudioName(entry.name))
            return;
        if (type == DT_LNK)
            return Link(folder, entry.name, path);
        if (!m_options.forWriting && !m_options.sizes)
            return m_found.push_back({path, 0, false});
        if (!statted && ::fstatat(folder, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Problem(path, errno);
        Found(path, st);
    }

    void Found(const std::string& path, const struct stat& st)
    {
        FoundFile file{path, m_options.sizes ? static_cast<std::uint64_t>(st.st_size) : 0, false};
        file.identified = m_options.forWriting;
        file.identity = {static_cast<std::uint64_t>(st.st_dev),
                         static_cast<std::uint64_t>(st.st_ino)};
        m_found.push_back(file);
    }

    // A link counts as what it leads to; one to a folder is not followed, and for a write
    // one that leads out of the folder it is in is skipped. One open of what it leads to
    // gives its kind, its identity and where it lies, so that the link cannot be turned
    // to another file between them.
    void Link(int folder, const std::string& name, const std::string& path)
    {
        const Descriptor target(::openat(folder, name.c_str(), O_PATH | O_CLOEXEC));
        struct stat st {};
        if (!target.IsOpen() || ::fstat(target.Get(), &st) != 0) {
            if (errno != ENOENT && errno != ELOOP)
                Problem(path, errno);
            return;  // a link that leads nowhere is no file
        }
        if (!S_ISREG(st.st_mode))
            return;
        if (m_options.forWriting && !LiesWithinFolder(target.Get(), folder)) {
            if (m_listener.skipped)
                m_listener.skipped(path, "a link to a file outside the folder it is in");
            return;
        }
        Found(path, st);
    }

    static bool LiesWithinFolder(int target, int folder)
    {
        const std::string inner = ResolvedPath(target);
        const std::string outer = ResolvedPath(folder);
        return !inner.empty() && !outer.empty() && LiesWithin(inner, outer);
    }

    void Problem(const std::string& path, int error)
    {
        m_complete = false;
        if (m_listener.problem)
            m_listener.problem(path, CauseOf(error));
    }

    const WalkOptions& m_options;
    std::vector<FoundFile>& m_found;
    const WalkListener& m_listener;
    std::vector<Level> m_levels;  // the folders from the argument down to this one
    std::set<Identity> m_inside;  // and their identities
    std::string m_path;           // the path of the entry taken, or of the folder entered
    bool m_complete = true;
};

}  // namespace

bool IsFolder(const std::string& argument)
{
    struct stat st {};
    return ::stat(argument.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t SizeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool IdentityOf(const std::string& path, FileIdentity& identity)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

bool WalkFolder(const std::string& folder, const WalkOptions& options,
                std::vector<FoundFile>& found, const WalkListener& listener)
{
    Walk walk(options, found, listener);
    walk.Run(folder);
    return walk.Complete();
}
