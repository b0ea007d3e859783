// SPDX-License-Identifier: MIT
#include "NativeFileSystem.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "WindowsApi.h"

#include "ReadBuffer.h"
#include "Win32Path.h"

namespace {

using ErrorSlot = std::shared_ptr<FileError>;

FileError FileErrorOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return FileError::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileError::InUse;
    case ERROR_ACCESS_DENIED:
        return FileError::PermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileError::NoSpace;
    case ERROR_WRITE_PROTECT:
        return FileError::ReadOnly;
    case ERROR_FILE_TOO_LARGE:
        return FileError::TooLarge;
    case ERROR_FILENAME_EXCED_RANGE:
        return FileError::NameTooLong;
    default:
        return FileError::Other;
    }
}

// Notes why a call failed (from GetLastError, or the given cause) and gives false.
bool Failed(const ErrorSlot& slot, FileError cause)
{
    *slot = cause;
    return false;
}

bool FailedWithLastError(const ErrorSlot& slot)
{
    return Failed(slot, FileErrorOf(::GetLastError()));
}

// The most one ReadFile or WriteFile call moves (its count is a DWORD).
constexpr std::size_t kMaxTransfer = std::numeric_limits<DWORD>::max();

// Owns a file handle; closes it on every path.
class Handle {
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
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
    Win32FileHandle(HANDLE handle, ErrorSlot lastError, std::shared_ptr<ReadBufferSpare> spare)
        : BufferedFileHandle(std::move(spare)),
          m_handle(handle),
          m_lastError(std::move(lastError))
    {
    }

    // SetFilePointerEx refuses a target before the start (ERROR_NEGATIVE_SEEK) and then
    // leaves the pointer where it was.
    bool SeekFromEnd(FileOffset distance) override
    {
        LARGE_INTEGER move;
        move.QuadPart = distance;
        LARGE_INTEGER target;
        if (!::SetFilePointerEx(m_handle.Get(), move, &target, FILE_END))
            return ::GetLastError() == ERROR_NEGATIVE_SEEK ? false
                                                           : FailedWithLastError(m_lastError);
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
            return FailedWithLastError(m_lastError);
        const auto* in = static_cast<const unsigned char*>(buffer);
        while (bytesWritten < size) {
            const auto chunk = static_cast<DWORD>(std::min(size - bytesWritten, kMaxTransfer));
            DWORD n = 0;
            const BOOL ok = ::WriteFile(m_handle.Get(), in + bytesWritten, chunk, &n, nullptr);
            bytesWritten += n;
            m_position += static_cast<FileOffset>(n);
            if (!ok)
                return FailedWithLastError(m_lastError);
            if (n == 0)
                return Failed(m_lastError, FileError::Other);
        }
        return true;
    }

    bool SetEndOfFile() override
    {
        m_buffer.Drop();
        return (MoveSystemPointer(m_position) && ::SetEndOfFile(m_handle.Get()) != FALSE)
            || FailedWithLastError(m_lastError);
    }

    bool Close() override { return m_handle.Close() || FailedWithLastError(m_lastError); }

    bool Sync() override
    {
        return ::FlushFileBuffers(m_handle.Get()) != FALSE || FailedWithLastError(m_lastError);
    }

    // FILETIME counts 100-nanosecond ticks.
    bool GetModificationTime(FileTime& time) const override
    {
        FILETIME written;
        if (!::GetFileTime(m_handle.Get(), nullptr, nullptr, &written))
            return false;
        const std::int64_t ticks = static_cast<std::int64_t>(
            (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime);
        time = {ticks / 10000000, (ticks % 10000000) * 100};
        return true;
    }

    bool SetModificationTime(const FileTime& time) override
    {
        const auto ticks =
            static_cast<std::uint64_t>(time.seconds * 10000000 + time.nanoseconds / 100);
        FILETIME written;
        written.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
        written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        return ::SetFileTime(m_handle.Get(), nullptr, nullptr, &written) != FALSE
            || FailedWithLastError(m_lastError);
    }

    bool Identify(FileIdentity& identity) const override
    {
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(m_handle.Get(), &info))
            return false;
        identity.device = info.dwVolumeSerialNumber;
        identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        return true;
    }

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
            return FailedWithLastError(m_lastError);
        DWORD n = 0;
        if (!::ReadFile(m_handle.Get(), into, static_cast<DWORD>(std::min(capacity, kMaxTransfer)),
                        &n, nullptr))
            return FailedWithLastError(m_lastError);
        got = n;
        return true;
    }

    Handle m_handle;
    ErrorSlot m_lastError;
};

// A regular file is a disk file (not a console, the NUL device, a pipe or a socket:
// GetFileType) that is neither a directory nor a device by its attributes.
bool IsRegularFile(HANDLE handle)
{
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// What the name alone shows, before anything is opened: opening a device can act on it,
// and opening a named pipe connects to its server (win32path::Kind says which names
// those are). Then the attributes of a name of the file system.
enum class ByName { Regular, Missing, NotRegular, Unreadable };

ByName LookAtName(const std::wstring& wide)
{
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ByName::Missing
                                                                              : ByName::Unreadable;
    }
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0
        ? ByName::NotRegular
        : ByName::Regular;
}

// The path in the UTF-16 the wide functions take, or why there is none to open: a name
// that is no UTF-8 names no file Windows can hold, and a device is refused by its name.
bool WideName(const std::string& path, std::wstring& wide, const ErrorSlot& lastError)
{
    switch (win32path::Prepare(path, wide)) {
    case win32path::Kind::File:
        return true;
    case win32path::Kind::Device:
        return Failed(lastError, FileError::NotRegular);
    case win32path::Kind::NotAName:
        break;
    }
    return Failed(lastError, FileError::NotFound);
}

// Opens by the UTF-16 name, so that every name Windows can hold opens, whatever the
// ANSI code page. Refuses by name first, then checks the open handle, since the name can
// change between the look and the open. Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW
// opens no directory; the handle check stands behind it all the same.
std::unique_ptr<AudioFileHandle> OpenRegularFile(const std::string& path, DWORD access, DWORD share,
                                                 DWORD disposition, const ErrorSlot& lastError,
                                                 const std::shared_ptr<ReadBufferSpare>& spare)
{
    std::wstring wide;
    if (!WideName(path, wide, lastError))
        return nullptr;
    switch (LookAtName(wide)) {
    case ByName::NotRegular:
        Failed(lastError, FileError::NotRegular);
        return nullptr;
    case ByName::Missing:
        if (disposition != OPEN_ALWAYS) {
            Failed(lastError, FileError::NotFound);
            return nullptr;
        }
        break;
    case ByName::Unreadable:  // the open says why
    case ByName::Regular:
        break;
    }
    Handle handle(::CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) {
        FailedWithLastError(lastError);
        return nullptr;
    }
    if (!IsRegularFile(handle.Get())) {
        Failed(lastError, FileError::NotRegular);
        return nullptr;
    }
    return std::make_unique<Win32FileHandle>(handle.Release(), lastError, spare);
}

}  // namespace

NativeFileSystem::NativeFileSystem()
    : m_spare(std::make_shared<ReadBufferSpare>())
{
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenForAnalysis(const std::string& path)
{
    return OpenRegularFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, m_lastError,
                           m_spare);
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenForTagWriting(const std::string& path)
{
    return OpenRegularFile(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, m_lastError,
                           m_spare);
}

std::unique_ptr<AudioFileHandle> NativeFileSystem::OpenExistingForTagWriting(
    const std::string& path)
{
    return OpenRegularFile(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, m_lastError,
                           m_spare);
}
