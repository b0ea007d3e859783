// SPDX-License-Identifier: MIT
#pragma once
// A file system that passes every call to another one, counts every call, can note
// every read, and can fail the n-th call of any operation, as a disk, a network share or
// a full file system would. Wrapped around the in-memory fake, the POSIX files or any
// other, it is the one way the tests, the fuzzer and the benchmark watch and break file
// access.
//
// Two kinds of read of an analysis are not part of the frame search: the looks for ID3v2
// tags (the first read, 10 bytes at the start, and the 10 bytes behind each tag found,
// where another may follow) and the tag read that follows a seek from the end. Every
// other read is the search's, whether it reads one header's four bytes or a stretch of
// positions at once.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileAccess.h"

namespace fixtures {

enum class FileCall { Open, Seek, Read, Write, SetEnd, Sync, Close };

struct FileCallCounts {
    std::int64_t opens = 0;  // of both kinds, refused ones included
    std::int64_t seeks = 0;  // relative and from the end
    std::int64_t reads = 0;
    std::int64_t bytesRead = 0;
    std::int64_t views = 0;  // passed on to the inner file system (passViews)
    std::int64_t writes = 0;
    std::int64_t truncations = 0;
    std::int64_t syncs = 0;
    std::int64_t closes = 0;
};

struct RecordedRead {
    FileOffset position;
    std::size_t size;
    std::size_t got;
    bool ofTag;  // follows a seek from the end, or looks for an ID3v2 tag
};

class RecordingFileSystem final : public AudioFileSystem {
public:
    explicit RecordingFileSystem(AudioFileSystem& inner)
        : m_inner(inner)
    {
    }

    FileCallCounts calls;
    std::vector<std::string> openedPaths;  // every open asked for, in order
    std::vector<FileCall> callOrder;       // the writes, truncations, syncs and closes, in order

    // Whether a look at the bytes ahead (View) goes to the inner file system, as a
    // buffered file answers it, and is counted as a view. By default it is made of a
    // read and a seek back through this decorator, so every byte looked at is a read
    // that is counted, noted and can fail.
    bool passViews = false;

    // Every read, in order, when asked for (a long walk makes many).
    bool keepReads = false;
    std::vector<RecordedRead> reads;

    // Makes call number `number` (1 = the first, counted over all handles) of `call`
    // fail without reaching the inner file system, except that a failing write passes
    // its first `writeKeeps` bytes on (a disk filling up part way) and a failing close
    // still releases the file. LastError() then gives `cause`.
    void FailCall(FileCall call, std::int64_t number, FileError cause = FileError::Other,
                  std::size_t writeKeeps = 0);

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenExistingForTagWriting(const std::string& path) override;
    FileError LastError() const override;

    // The frame search's reads, in order.
    std::vector<RecordedRead> SearchReads() const;

    // Called by the handles: whether this call is the one to fail, noting the outcome.
    bool Fails(FileCall call, std::int64_t number);
    void Note(bool ok);
    std::size_t WriteKeeps() const { return m_failure.writeKeeps; }

private:
    struct Failure {
        FileCall call = FileCall::Open;
        std::int64_t number = 0;  // 0: none
        FileError cause = FileError::Other;
        std::size_t writeKeeps = 0;
    };

    std::unique_ptr<AudioFileHandle> Open(
        std::unique_ptr<AudioFileHandle> (AudioFileSystem::*open)(const std::string&),
        const std::string& path);

    AudioFileSystem& m_inner;
    Failure m_failure;
    bool m_lastFailureInjected = false;
};

// One past the last position a read of the search examined: the positions of a read
// are tried in order, each with its four bytes, up to and including the first that
// holds a frame sync. A read of fewer than four bytes has met the end and examines none.
FileOffset ExaminedEnd(const RecordedRead& read, const std::vector<unsigned char>& file);

// The bound the walk keeps: each read of the search starts behind every position the
// one before examined, so no position is examined twice, whether a read covers one
// position (four bytes) or many; in a file of n bytes that makes at most n + 1 reads
// (each position once, and one that meets the end).
bool KeepsWorkBound(const std::vector<RecordedRead>& searchReads,
                    const std::vector<unsigned char>& file);

// One past the last byte the search read.
FileOffset SearchReadEnd(const std::vector<RecordedRead>& searchReads);

}  // namespace fixtures
