#pragma once
// An in-memory file system for the core's tests: it keeps the rules of the file
// interface (short reads at the end, seeks past it, a writer excluding everyone), shows
// the whole rest of a file to View as a buffered file shows its buffer, counts every
// call, and can make a write fail part way.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "Fixtures.h"

namespace fixtures {

struct FileCallCounts {
    int opens = 0;
    int reads = 0;
    int seeks = 0;
    int writes = 0;
    int truncations = 0;
    int closes = 0;
};

class MemoryFileSystem final : public AudioFileSystem {
public:
    std::map<std::string, Bytes> files;
    FileCallCounts calls;

    // The position of every read, in order.
    std::vector<FileOffset> readPositions;

    // When set, the write with this number (1 = the first) stores only
    // `failingWriteKeeps` bytes and fails, like a disk that fills up.
    int failWriteNumber = 0;
    std::size_t failingWriteKeeps = 0;

    // When set, every truncation fails and leaves the file as it is.
    bool failTruncation = false;

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;

    // Called by the handles.
    void Release(const std::string& path, bool writer);

private:
    std::map<std::string, int> m_readers;
    std::map<std::string, bool> m_writer;
};

}  // namespace fixtures
