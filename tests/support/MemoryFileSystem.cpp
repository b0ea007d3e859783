// SPDX-License-Identifier: MIT
#include "MemoryFileSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace fixtures {
namespace {

// Handles over byte vectors that a map keeps by path, together with the opens that decide whether
// a handle may exist. An open checks the path and the reader and writer records, then either
// enters the new handle there or goes through Refuse, which leaves the cause for LastError. A
// handle looks its vector up in the map at each access, so tests and handles see the same bytes at
// once. Closing takes the record back through Release, so the file system must outlive its
// handles.
class MemoryFileHandle final : public AudioFileHandle {
public:
    MemoryFileHandle(MemoryFileSystem& fs, std::string path, bool writer)
        : m_fs(fs),
          m_path(std::move(path)),
          m_writer(writer)
    {
    }
    ~MemoryFileHandle() override { Close(); }

    bool SeekRelative(FileOffset distance) override
    {
        // Only a step to before the first byte is refused, and the position then stays as it was;
        // a step past the end succeeds.
        if (distance < 0 && -distance > m_position)
            return false;
        m_position += distance;
        return true;
    }

    bool SeekFromEnd(FileOffset distance) override
    {
        // The distance is normally negative: -128 in a file of 1000 bytes gives position 872,
        // while in one of 100 bytes it fails.
        const auto size = static_cast<FileOffset>(Data().size());
        if (size + distance < 0)
            return false;
        m_position = size + distance;
        return true;
    }

    bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) override
    {
        const auto fileSize = static_cast<FileOffset>(Data().size());
        // A read at the end or past it succeeds with 0 bytes, and one that crosses the end is cut:
        // at position 96 of 100, a request for 10 gives 4.
        bytesRead = m_position >= fileSize
            ? 0
            : std::min(size, static_cast<std::size_t>(fileSize - m_position));
        if (bytesRead > 0)
            std::memcpy(buffer, Data().data() + m_position, bytesRead);
        m_position += static_cast<FileOffset>(bytesRead);
        return true;
    }

    // Like a buffered file, the fake shows what it holds: here the whole rest of the
    // file.
    bool View(std::size_t, unsigned char*, const unsigned char*& bytes, std::size_t& shown) override
    {
        // The position does not move. The pointer leads into the vector itself, so it holds only
        // until a write or SetEndOfFile resizes the file.
        const auto fileSize = static_cast<FileOffset>(Data().size());
        shown = m_position >= fileSize ? 0 : static_cast<std::size_t>(fileSize - m_position);
        bytes = Data().data() + (shown > 0 ? m_position : 0);
        return true;
    }

    bool Write(const void* buffer, std::size_t size, std::size_t& bytesWritten) override
    {
        bytesWritten = size;
        Bytes& data = Data();
        // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte file
        // make it 12 long, with bytes 4 to 9 zero.
        const auto end = static_cast<std::size_t>(m_position) + bytesWritten;
        if (bytesWritten > 0 && data.size() < end)
            data.resize(end, 0);
        std::memcpy(data.data() + m_position, buffer, bytesWritten);
        m_position += static_cast<FileOffset>(bytesWritten);
        return true;
    }

    bool SetEndOfFile() override
    {
        Data().resize(static_cast<std::size_t>(m_position), 0);
        return true;
    }

    // The bytes are the file: there is no cache to leave.
    bool Sync() override { return true; }

    FileOffset Position() const override { return m_position; }

    bool Close() override
    {
        // The destructor closes too, so without this check an explicit Close would be followed by
        // a second Release and the reader count would fall twice.
        if (m_closed)
            return true;
        m_closed = true;
        m_fs.Release(m_path, m_writer);
        return true;
    }

private:
    Bytes& Data() { return m_fs.files[m_path]; }

    MemoryFileSystem& m_fs;
    std::string m_path;
    bool m_writer;
    bool m_closed = false;
    FileOffset m_position = 0;
};

}  // namespace

std::unique_ptr<AudioFileHandle> MemoryFileSystem::Refuse(FileError cause)
{
    m_lastError = cause;
    return nullptr;
}

std::unique_ptr<AudioFileHandle> MemoryFileSystem::OpenForAnalysis(const std::string& path)
{
    if (files.count(path) == 0)
        return Refuse(FileError::NotFound);
    if (m_writer[path])
        return Refuse(FileError::InUse);
    ++m_readers[path];
    return std::make_unique<MemoryFileHandle>(*this, path, false);
}

std::unique_ptr<AudioFileHandle> MemoryFileSystem::OpenForTagWriting(const std::string& path)
{
    if (path.empty())
        return Refuse(FileError::NotFound);
    // A writer needs the path to itself, whereas OpenForAnalysis lets any number of readers share
    // it.
    if (m_writer[path] || m_readers[path] > 0)
        return Refuse(FileError::InUse);
    files[path];  // created empty when missing
    m_writer[path] = true;
    return std::make_unique<MemoryFileHandle>(*this, path, true);
}

std::unique_ptr<AudioFileHandle> MemoryFileSystem::OpenExistingForTagWriting(
    const std::string& path)
{
    // This has to come first, because OpenForTagWriting creates a missing file.
    if (files.count(path) == 0)
        return Refuse(FileError::NotFound);
    return OpenForTagWriting(path);
}

void MemoryFileSystem::Release(const std::string& path, bool writer)
{
    if (writer)
        m_writer[path] = false;
    else
        --m_readers[path];
}

}  // namespace fixtures
