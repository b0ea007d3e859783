#include "Win32FileSystem.h"

#include <algorithm>
#include <limits>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "ReadBuffer.h"

namespace {

// The most one ReadFile or WriteFile call moves (its count is a DWORD).
constexpr std::size_t kMaxTransfer = std::numeric_limits<DWORD>::max();

// Owns a file handle; closes it on every path.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }

    HANDLE Get() const { return m_handle; }
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Release()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    bool Close()
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return true;
        const BOOL closed = ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE m_handle;
};

class Win32FileHandle final : public BufferedFileHandle {
public:
    explicit Win32FileHandle(HANDLE handle) : m_handle(handle) {}

    // SetFilePointerEx refuses a target before the start (ERROR_NEGATIVE_SEEK) and then
    // leaves the pointer where it was.
    bool SeekFromEnd(FileOffset distance) override
    {
        LARGE_INTEGER move;
        move.QuadPart = distance;
        LARGE_INTEGER target;
        if (!::SetFilePointerEx(m_handle.Get(), move, &target, FILE_END))
            return false;
        m_position = target.QuadPart;
        return true;
    }

    // Writing at a position past the end extends the file; Windows fills the gap with
    // zeros, as POSIX does.
    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        m_buffer.Drop();
        bytesWritten = 0;
        if (!MoveSystemPointer(m_position))
            return false;
        const auto* in = static_cast<const unsigned char*>(buffer);
        while (bytesWritten < size) {
            const auto chunk = static_cast<DWORD>(std::min(size - bytesWritten, kMaxTransfer));
            DWORD n = 0;
            const BOOL ok = ::WriteFile(m_handle.Get(), in + bytesWritten, chunk, &n, nullptr);
            bytesWritten += n;
            m_position += static_cast<FileOffset>(n);
            if (!ok || n == 0)
                return false;
        }
        return true;
    }

    bool SetEndOfFile() override
    {
        m_buffer.Drop();
        return MoveSystemPointer(m_position) && ::SetEndOfFile(m_handle.Get()) != FALSE;
    }

    bool Close() override { return m_handle.Close(); }

private:
    bool MoveSystemPointer(FileOffset to)
    {
        LARGE_INTEGER target;
        target.QuadPart = to;
        return ::SetFilePointerEx(m_handle.Get(), target, nullptr, FILE_BEGIN) != FALSE;
    }

    // ReadFile on a synchronous handle succeeds with 0 bytes at or past the end.
    bool ReadAt(FileOffset offset, unsigned char* into, std::size_t capacity,
                std::size_t& got) override
    {
        got = 0;
        if (!MoveSystemPointer(offset))
            return false;
        DWORD n = 0;
        if (!::ReadFile(m_handle.Get(), into, static_cast<DWORD>(std::min(capacity, kMaxTransfer)),
                        &n, nullptr))
            return false;
        got = n;
        return true;
    }

    Handle m_handle;
};

// A regular file is a disk file (not a console, the NUL device, a pipe or a socket:
// GetFileType) that is neither a directory nor a device by its attributes. The check is
// made on the open handle, not on the name, which can change between a check and an open.
bool IsRegularFile(HANDLE handle)
{
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Without FILE_FLAG_BACKUP_SEMANTICS CreateFileA opens no directory; the check above
// stands behind it all the same.
std::unique_ptr<AudioFileHandle> OpenRegularFile(const std::string& path, DWORD access,
                                                 DWORD share, DWORD disposition)
{
    Handle handle(::CreateFileA(path.c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen() || !IsRegularFile(handle.Get()))
        return nullptr;
    return std::make_unique<Win32FileHandle>(handle.Release());
}

}  // namespace

std::unique_ptr<AudioFileHandle> Win32FileSystem::OpenForAnalysis(const std::string& path)
{
    return OpenRegularFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

std::unique_ptr<AudioFileHandle> Win32FileSystem::OpenForTagWriting(const std::string& path)
{
    return OpenRegularFile(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
}
