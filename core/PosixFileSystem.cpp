#include "NativeFileSystem.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    PosixFileHandle(int fd, ErrorSlot lastError)
        : m_fd(fd),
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

// Refuses by name what is not a regular file, before anything is opened: opening a
// device can act on it (a watchdog, a tape drive), and the dialog analyses the typed
// path at every keystroke. Then opens without blocking (a FIFO put there meanwhile would
// wait for a writer) and checks the open descriptor once more: it must be a regular
// file, and the one the name showed, since a name can change between a check and an
// open. Takes the lock without waiting, then turns blocking back on.
std::unique_ptr<AudioFileHandle> OpenRegularFile(const std::string& path, int accessFlags,
                                                 int lockKind, Missing missing,
                                                 const ErrorSlot& lastError)
{
    struct stat byName {};
    const bool exists = ::stat(path.c_str(), &byName) == 0;
    if (!exists && !(errno == ENOENT && missing == Missing::Create)) {
        FailedWithErrno(lastError);
        return nullptr;
    }
    if (exists && !S_ISREG(byName.st_mode)) {
        Failed(lastError, FileError::NotRegular);
        return nullptr;
    }

    const int create = missing == Missing::Create ? O_CREAT : 0;
    Descriptor fd(
        ::open(path.c_str(), accessFlags | create | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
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
    if (::flock(fd.Get(), lockKind | LOCK_NB) != 0) {
        FailedWithErrno(lastError);
        return nullptr;
    }

    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        FailedWithErrno(lastError);
        return nullptr;
    }

    auto handle = std::make_unique<PosixFileHandle>(fd.Get(), lastError);
    fd.Release();
    return handle;
}

}  // namespace

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenForAnalysis(const std::string& path)
{
    return OpenRegularFile(path, O_RDONLY, LOCK_SH, Missing::Refuse, m_lastError);
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenForTagWriting(const std::string& path)
{
    return OpenRegularFile(path, O_RDWR, LOCK_EX, Missing::Create, m_lastError);
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenExistingForTagWriting(
    const std::string& path)
{
    return OpenRegularFile(path, O_RDWR, LOCK_EX, Missing::Refuse, m_lastError);
}
