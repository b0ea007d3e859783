// SPDX-License-Identifier: MIT
#include "NativeFileSystem.h"

#include <cerrno>
#include <utility>

#include <climits>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "ReadBuffer.h"

namespace {

using ErrorSlot = std::shared_ptr<FileError>;

FileError FileErrorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EISDIR:
        return FileError::NotRegular;
    case EWOULDBLOCK:
    case ETXTBSY:
        return FileError::InUse;
    case EACCES:
    case EPERM:
        return FileError::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return FileError::NoSpace;
    case EROFS:
        return FileError::ReadOnly;
    case EFBIG:
        return FileError::TooLarge;
    case ENAMETOOLONG:
        return FileError::NameTooLong;
    default:
        return FileError::Other;
    }
}

// Notes why a call failed (from errno, or the given cause) and gives false to return.
bool Failed(const ErrorSlot& slot, FileError cause)
{
    *slot = cause;
    return false;
}

bool FailedWithErrno(const ErrorSlot& slot)
{
    return Failed(slot, FileErrorOf(errno));
}

// Owns a descriptor; closes it on every path.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd)
    {
        static_cast<void>(Close());
        m_fd = fd;
    }
    // AT_FDCWD, which stands for the current folder, is negative: nothing to close.
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0;
    }

private:
    int m_fd;
};

class PosixFileHandle final : public BufferedFileHandle {
public:
    PosixFileHandle(int fd, ErrorSlot lastError, std::shared_ptr<ReadBufferSpare> spare)
        : BufferedFileHandle(std::move(spare)),
          m_fd(fd),
          m_lastError(std::move(lastError))
    {
    }

    bool SeekFromEnd(FileOffset distance) override
    {
        FileOffset size = 0;
        if (!FileSize(size))
            return FailedWithErrno(m_lastError);
        if (size + distance < 0)
            return false;  // a file shorter than the distance: not an error of the system
        m_position = size + distance;
        return true;
    }

    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        m_buffer.Drop();
        bytesWritten = 0;
        const auto* in = static_cast<const unsigned char*>(buffer);
        while (bytesWritten < size) {
            const ssize_t n =
                ::pwrite(m_fd.Get(), in + bytesWritten, size - bytesWritten, m_position);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return FailedWithErrno(m_lastError);
            if (n == 0)
                return Failed(m_lastError, FileError::Other);
            bytesWritten += static_cast<std::size_t>(n);
            m_position += n;
        }
        return true;
    }

    bool SetEndOfFile() override
    {
        m_buffer.Drop();
        return ::ftruncate(m_fd.Get(), m_position) == 0 || FailedWithErrno(m_lastError);
    }

    bool Close() override { return m_fd.Close() || FailedWithErrno(m_lastError); }

    // fdatasync covers a new size too, which an appended or cut tag needs to be found.
    bool Sync() override
    {
        int result;
        do {
            result = ::fdatasync(m_fd.Get());
        } while (result != 0 && errno == EINTR);
        return result == 0 || FailedWithErrno(m_lastError);
    }

    bool GetModificationTime(FileTime& time) const override
    {
        struct stat st {};
        if (::fstat(m_fd.Get(), &st) != 0)
            return false;
        time = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
        return true;
    }

    bool SetModificationTime(const FileTime& time) override
    {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;  // the access time stays as it is
        times[1].tv_sec = static_cast<time_t>(time.seconds);
        times[1].tv_nsec = static_cast<long>(time.nanoseconds);
        return ::futimens(m_fd.Get(), times) == 0 || FailedWithErrno(m_lastError);
    }

    bool Identify(FileIdentity& identity) const override
    {
        struct stat st {};
        if (::fstat(m_fd.Get(), &st) != 0)
            return false;
        identity.device = static_cast<std::uint64_t>(st.st_dev);
        identity.file = static_cast<std::uint64_t>(st.st_ino);
        return true;
    }

private:
    bool FileSize(FileOffset& size) const
    {
        struct stat st {};
        if (::fstat(m_fd.Get(), &st) != 0)
            return false;
        size = st.st_size;
        return true;
    }

    bool ReadAt(FileOffset offset, unsigned char* into, std::size_t capacity,
                std::size_t& got) override
    {
        ssize_t n;
        do {
            n = ::pread(m_fd.Get(), into, capacity, offset);
        } while (n < 0 && errno == EINTR);
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n >= 0 || FailedWithErrno(m_lastError);
    }

    Descriptor m_fd;
    ErrorSlot m_lastError;
};

enum class Missing { Refuse, Create };

// File systems whose files the kernel makes up as they are read: a "file" there may never
// end (trace_pipe), block its reader (kmsg), or, written, change the running system.
// stat calls many of them regular files, so they are told by the file system's type.
// clang-format off
constexpr unsigned long kSystemFileSystems[] = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,       DEBUGFS_MAGIC,       TRACEFS_MAGIC,
    SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEVPTS_SUPER_MAGIC,
    BPF_FS_MAGIC,     PSTOREFS_MAGIC,    EFIVARFS_MAGIC,      SELINUX_MAGIC,
    SMACK_MAGIC,      BINFMTFS_MAGIC,    NSFS_MAGIC,          0x62656570 /* configfs */,
    0x65735543 /* fusectl */, 0x19800202 /* mqueue */, 0x7655821 /* resctrl */,
};
// clang-format on

bool IsOnSystemFileSystem(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;  // the opens' other checks still stand
    const auto type = static_cast<unsigned long>(fs.f_type);
    for (const unsigned long system : kSystemFileSystems) {
        if (type == system)
            return true;
    }
    return false;
}

// Where a name lies: the folder to resolve it in and the name to resolve there. A path
// the system takes whole has AT_FDCWD and itself. A longer one (PATH_MAX and beyond, as
// a deep folder walk makes them) is reached a piece at a time: the folders of its
// beginning are opened in pieces shorter than PATH_MAX, each resolved as the whole path
// would be, and the last name is taken in the folder so reached.
struct PathPlace {
    Descriptor folder{AT_FDCWD};
    std::string name;
};

bool PlacePath(const std::string& path, PathPlace& place)
{
    if (path.size() < PATH_MAX) {
        place.name = path;
        return true;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) {
        errno = ENAMETOOLONG;  // no folder to reach it in, or no name at its end
        return false;
    }
    // An absolute path starts in the root folder, a relative one in the current one.
    std::size_t from = 0;
    if (path[0] == '/') {
        place.folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!place.folder.IsOpen())
            return false;
        from = 1;
    }
    while (from < slash) {
        // The longest piece up to a slash that the system takes whole.
        std::size_t end = slash;
        if (end - from >= PATH_MAX - 1) {
            end = path.rfind('/', from + PATH_MAX - 2);
            if (end == std::string::npos || end < from) {
                errno = ENAMETOOLONG;  // one name longer than any the system holds
                return false;
            }
        }
        if (end > from) {  // "//" is an empty piece: the same folder
            const std::string piece = path.substr(from, end - from);
            const int next =
                ::openat(place.folder.Get(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0)
                return false;
            place.folder.Reset(next);
        }
        from = end + 1;
    }
    place.name = path.substr(slash + 1);
    return true;
}

// Refuses by name what is not a regular file, before anything is opened: opening a
// device can act on it (a watchdog, a tape drive), and the dialog analyses the typed
// path at every keystroke. Then opens without blocking (a FIFO put there meanwhile would
// wait for a writer) and checks the open descriptor once more: it must be a regular
// file, and the one the name showed, since a name can change between a check and an
// open, and on a file system that stores files. Takes the lock without waiting, then
// turns blocking back on.
std::unique_ptr<AudioFileHandle> OpenRegularFile(const std::string& path, int accessFlags,
                                                 int lockKind, Missing missing,
                                                 const ErrorSlot& lastError,
                                                 const std::shared_ptr<ReadBufferSpare>& spare)
{
    PathPlace place;
    if (!PlacePath(path, place)) {
        FailedWithErrno(lastError);
        return nullptr;
    }
    struct stat byName {};
    const bool exists = ::fstatat(place.folder.Get(), place.name.c_str(), &byName, 0) == 0;
    if (!exists && !(errno == ENOENT && missing == Missing::Create)) {
        FailedWithErrno(lastError);
        return nullptr;
    }
    if (exists && !S_ISREG(byName.st_mode)) {
        Failed(lastError, FileError::NotRegular);
        return nullptr;
    }

    const int create = missing == Missing::Create ? O_CREAT : 0;
    Descriptor fd(::openat(place.folder.Get(), place.name.c_str(),
                           accessFlags | create | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.IsOpen()) {
        FailedWithErrno(lastError);
        return nullptr;
    }

    struct stat opened {};
    if (::fstat(fd.Get(), &opened) != 0) {
        FailedWithErrno(lastError);
        return nullptr;
    }
    if (!S_ISREG(opened.st_mode)) {
        Failed(lastError, FileError::NotRegular);
        return nullptr;
    }
    if (exists && (opened.st_dev != byName.st_dev || opened.st_ino != byName.st_ino)) {
        Failed(lastError, FileError::Changed);
        return nullptr;
    }
    if (IsOnSystemFileSystem(fd.Get())) {
        Failed(lastError, FileError::SystemFile);
        return nullptr;
    }
    if (::flock(fd.Get(), lockKind | LOCK_NB) != 0) {
        FailedWithErrno(lastError);
        return nullptr;
    }

    // Of the flags F_SETFL sets (O_APPEND, O_ASYNC, O_DIRECT, O_NOATIME, O_NONBLOCK) the
    // open gave only O_NONBLOCK, so setting none takes exactly that one away, without a
    // call to ask which are set.
    if (::fcntl(fd.Get(), F_SETFL, 0) != 0) {
        FailedWithErrno(lastError);
        return nullptr;
    }

    auto handle = std::make_unique<PosixFileHandle>(fd.Get(), lastError, spare);
    fd.Release();
    return handle;
}

}  // namespace

NativeFileSystem::NativeFileSystem()
    : m_spare(std::make_shared<ReadBufferSpare>())
{
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenForAnalysis(const std::string& path)
{
    return OpenRegularFile(path, O_RDONLY, LOCK_SH, Missing::Refuse, m_lastError, m_spare);
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenForTagWriting(const std::string& path)
{
    return OpenRegularFile(path, O_RDWR, LOCK_EX, Missing::Create, m_lastError, m_spare);
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenExistingForTagWriting(
    const std::string& path)
{
    return OpenRegularFile(path, O_RDWR, LOCK_EX, Missing::Refuse, m_lastError, m_spare);
}
