#pragma once
// Files on Windows, through the Win32 file functions. "No sharing" is the open's own
// share mode, which Windows enforces on every program: an analysis shares reading only,
// so it fails while anybody writes the file; the tag writer shares nothing, so it fails
// while anybody has the file open at all. Paths are bytes in the ANSI code page
// (CreateFileA). Reads are served from a buffer, so the frame walk's 4-byte reads and
// small seeks cost a copy, not a system call.

#include <memory>

#include "FileAccess.h"

class Win32FileSystem final : public AudioFileSystem {
public:
    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenExistingForTagWriting(const std::string& path) override;
    FileError LastError() const override { return *m_lastError; }

private:
    // Shared with the handles, which note their failures here too.
    std::shared_ptr<FileError> m_lastError = std::make_shared<FileError>(FileError::None);
};
