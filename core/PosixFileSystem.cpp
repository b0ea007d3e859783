#include "PosixFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that a 60-minute file costs under a thousand reads, small enough to stay
// in the processor's cache.
constexpr std::size_t kReadBufferSize = 64 * 1024;

// How far behind the position a load starts (see FillBuffer).
constexpr FileOffset kLookBehind = 3;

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

class PosixFileHandle final : public AudioFileHandle {
public:
    explicit PosixFileHandle(int fd) : m_fd(fd) {}

    bool SeekRelative(FileOffset distance) override
    {
        if (distance < 0 && -distance > m_position)
            return false;
        m_position += distance;
        return true;
    }

    bool SeekFromEnd(FileOffset distance) override
    {
        FileOffset size = 0;
        if (!FileSize(size) || size + distance < 0)
            return false;
        m_position = size + distance;
        return true;
    }

    bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) override
    {
        if (size == 0 || size > BufferedBytesFrom(m_position))
            return ReadThroughBuffer(static_cast<unsigned char*>(buffer), size, bytesRead);
        // The frame walk's usual read: four bytes the buffer already holds.
        std::memcpy(buffer, BufferedData(m_position), size);
        m_position += static_cast<FileOffset>(size);
        bytesRead = size;
        return true;
    }

    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        DropBuffer();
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
        DropBuffer();
        return ::ftruncate(m_fd.Get(), m_position) == 0;
    }

    FileOffset Position() const override { return m_position; }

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

    bool IsBuffered(FileOffset position) const
    {
        return position >= m_bufferStart
            && position < m_bufferStart + static_cast<FileOffset>(m_bufferLength);
    }

    std::size_t BufferedBytesFrom(FileOffset position) const
    {
        if (!IsBuffered(position))
            return 0;
        return m_bufferLength - static_cast<std::size_t>(position - m_bufferStart);
    }

    // Copies what the buffer holds and loads it again until `size` bytes are read or the
    // end of the file is reached.
    bool ReadThroughBuffer(unsigned char* out, std::size_t size, std::size_t& bytesRead)
    {
        bytesRead = 0;
        while (bytesRead < size) {
            if (!IsBuffered(m_position) && !BufferReachesPast(m_position) && !FillBuffer())
                return false;
            const std::size_t available = BufferedBytesFrom(m_position);
            if (available == 0)
                break;  // at or past the end of the file
            const std::size_t n = std::min(available, size - bytesRead);
            std::memcpy(out + bytesRead, BufferedData(m_position), n);
            bytesRead += n;
            m_position += static_cast<FileOffset>(n);
        }
        return true;
    }

    // The last load came back short: the buffer runs to the end of the file, so any
    // position from its start on is either in it or at or past the end, and needs no
    // new load to tell which.
    bool BufferReachesPast(FileOffset position) const
    {
        return m_bufferReachesEnd && position >= m_bufferStart;
    }

    const unsigned char* BufferedData(FileOffset position) const
    {
        return m_buffer.data() + (position - m_bufferStart);
    }

    // Loads the buffer from a few bytes behind the current position: a header read that
    // straddles the buffer's end is followed by the search's step back of three bytes,
    // which then stays in the buffer instead of costing a second load. A read of 0 bytes
    // (end of file) leaves nothing available at the position, which the caller sees as
    // the end.
    bool FillBuffer()
    {
        m_buffer.resize(kReadBufferSize);
        const FileOffset start = std::max<FileOffset>(0, m_position - kLookBehind);
        ssize_t n;
        do {
            n = ::pread(m_fd.Get(), m_buffer.data(), m_buffer.size(), start);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            DropBuffer();
            return false;
        }
        m_bufferStart = start;
        m_bufferLength = static_cast<std::size_t>(n);
        m_bufferReachesEnd = m_bufferLength < m_buffer.size();
        return true;
    }

    void DropBuffer()
    {
        m_bufferLength = 0;
        m_bufferReachesEnd = false;
    }

    Descriptor m_fd;
    FileOffset m_position = 0;
    std::vector<unsigned char> m_buffer;
    FileOffset m_bufferStart = 0;
    std::size_t m_bufferLength = 0;
    bool m_bufferReachesEnd = false;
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
