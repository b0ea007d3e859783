// SPDX-License-Identifier: MIT
#pragma once
// The files of the platform being built for, behind the file interface: the record's
// plain Analyze and WriteTag use them, and so do the programs. One class, declared here
// once; PosixFileSystem.cpp and Win32FileSystem.cpp each define it for their system.
//
// On POSIX, "no sharing" is given its meaning with advisory whole-file locks (flock):
// the tag writer holds an exclusive one, an analysis a shared one, and neither waits for
// the other. On Windows it is the open's own share mode, which Windows enforces on every
// program: an analysis shares reading only, so it fails while anybody writes the file;
// the tag writer shares nothing, so it fails while anybody has the file open at all.
// Paths are bytes: as the system takes them on POSIX; on Windows UTF-8 (a lone surrogate
// in its three-byte form), opened by their UTF-16 names (CreateFileW; Win32Path.h), so
// that no name passes through the ANSI code page. Reads are served from a buffer
// (ReadBuffer.h), so the frame walk's 4-byte reads and small seeks cost a copy, not a
// system call; the handles one file system opens one after another share that buffer's
// memory. A file system and its handles are used by one thread at a time.

#include <memory>
#include <string>

#include "FileAccess.h"

class ReadBufferSpare;

class NativeFileSystem final : public AudioFileSystem {
public:
    NativeFileSystem();

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenExistingForTagWriting(const std::string& path) override;
    FileError LastError() const override { return *m_lastError; }

private:
    // Shared with the handles, which note their failures here too.
    std::shared_ptr<FileError> m_lastError = std::make_shared<FileError>(FileError::None);
    std::shared_ptr<ReadBufferSpare> m_spare;
};
