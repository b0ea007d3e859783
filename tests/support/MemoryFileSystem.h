// SPDX-License-Identifier: MIT
#pragma once
// An in-memory file system for the core's tests: it keeps the rules of the file
// interface (short reads at the end, seeks past it, a writer excluding everyone, an
// open for writing that creates a missing file and one that does not), and shows the
// whole rest of a file to View as a buffered file shows its buffer. Counting calls and
// failing them is the RecordingFileSystem's work, wrapped around this one.

#include <map>
#include <memory>
#include <string>

#include "FileAccess.h"
#include "Fixtures.h"

namespace fixtures {

class MemoryFileSystem final : public AudioFileSystem {
public:
    std::map<std::string, Bytes> files;

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenExistingForTagWriting(const std::string& path) override;
    FileError LastError() const override { return m_lastError; }

    // Called by the handles.
    void Release(const std::string& path, bool writer);

private:
    std::unique_ptr<AudioFileHandle> Refuse(FileError cause);

    std::map<std::string, int> m_readers;
    std::map<std::string, bool> m_writer;
    FileError m_lastError = FileError::None;
};

}  // namespace fixtures
