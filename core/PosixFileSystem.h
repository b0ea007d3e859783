#pragma once
// Files on a POSIX system. "No sharing" is given its meaning with advisory whole-file
// locks (flock): the tag writer holds an exclusive one, an analysis a shared one, and
// neither waits for the other. Reads are served from a buffer, so the frame walk's
// 4-byte reads and small seeks cost a copy, not a system call.

#include <memory>

#include "FileAccess.h"

class PosixFileSystem final : public AudioFileSystem {
public:
    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenExistingForTagWriting(const std::string& path) override;
    FileError LastError() const override { return *m_lastError; }

private:
    // Shared with the handles, which note their failures here too.
    std::shared_ptr<FileError> m_lastError = std::make_shared<FileError>(FileError::None);
};
