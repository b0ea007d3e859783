#include "PosixFileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ReadBuffer.h"

namespace {

// Owns a descriptor; closes it on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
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
    explicit PosixFileHandle(int fd) : m_fd(fd) {}

    bool SeekFromEnd(FileOffset distance) override
    {
        FileOffset size = 0;
        if (!FileSize(size) || size + distance < 0)
            return false;
        m_position = size + distance;
        return true;
    }

    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        m_buffer.Drop();
        bytesWritten = 0;
        const auto* in = static_cast<const unsigned char*>(buffer);
        while (bytesWritten < size) {
            const ssize_t n = ::pwrite(m_fd.Get(), in + bytesWritten, size - bytesWritten,
                                       m_position);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytesWritten += static_cast<std::size_t>(n);
            m_position += n;
        }
        return true;
    }

    bool SetEndOfFile() override
    {
        m_buffer.Drop();
        return ::ftruncate(m_fd.Get(), m_position) == 0;
    }

    bool Close() override { return m_fd.Close(); }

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
        return n >= 0;
    }

    Descriptor m_fd;
};

// Opens without blocking (a FIFO would wait for a writer), refuses anything that is not
// a regular file by looking at the open descriptor itself (a name can change between a
// check and an open), takes the lock without waiting, then turns blocking back on.
std::unique_ptr<AudioFileHandle> OpenRegularFile(const std::string& path, int accessFlags,
                                                 int lockKind)
{
    Descriptor fd(::open(path.c_str(), accessFlags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.IsOpen())
        return nullptr;

    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (::flock(fd.Get(), lockKind | LOCK_NB) != 0)
        return nullptr;

    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return nullptr;

    auto handle = std::make_unique<PosixFileHandle>(fd.Get());
    fd.Release();
    return handle;
}

}  // namespace

std::unique_ptr<AudioFileHandle> PosixFileSystem::OpenForAnalysis(const std::string& path)
{
    return OpenRegularFile(path, O_RDONLY, LOCK_SH);
}

std::unique_ptr<AudioFileHandle> PosixFileSystem::OpenForTagWriting(const std::string& path)
{
    return OpenRegularFile(path, O_RDWR | O_CREAT, LOCK_EX);
}
