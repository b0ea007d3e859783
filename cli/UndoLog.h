// SPDX-License-Identifier: MIT
#pragma once
// The undo log of a batch of tag writes (--undo-log FILE), and reading it back
// (--undo FILE). Before each file is written, a record of the write goes into the log and
// is made durable, so that a batch killed at any moment leaves a log that covers every
// file it touched. The format, one line a record, versioned:
//
//   quorvane-undo 1
//   <check> <path> <size> <before> <after>
//
//   check   CRC-32 (the one of zlib and PNG) of the rest of the line, 8 hex digits
//   path    the file's absolute path, its bytes in hex, so that any name fits one line
//   size    the file's size in bytes before the write, in decimal
//   before  the 128 bytes of the tag it had, in hex, or "-" when it had none
//   after   the 128 bytes written, in hex, or "-" when the write removed the tag
//
// A record is written whole with one append; a line whose check does not match, or a
// last line without its line end (a run killed while writing it), is damaged and skipped.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "TagRestore.h"

class UndoLog {
public:
    UndoLog() = default;
    UndoLog(const UndoLog&) = delete;
    UndoLog& operator=(const UndoLog&) = delete;
    ~UndoLog();

    // Opens the log to append to, making it (and its first line, durably) when it does
    // not exist. False, with the system's cause, when it cannot be written or is a file
    // of another kind.
    bool Open(const std::string& path, std::string& cause);

    // Appends the record of a write and returns once it is on the disk. From any thread:
    // records that come together share one sync.
    bool Append(const TagChange& change, std::string& cause);

private:
    bool SyncUpTo(std::uint64_t record, std::unique_lock<std::mutex>& lock, std::string& cause);

    std::mutex m_mutex;
    std::condition_variable m_synced;
    int m_fd = -1;                 // POSIX descriptor, or a Windows handle's value
    std::uint64_t m_appended = 0;  // records written to the file
    std::uint64_t m_durable = 0;   // records known to be on the disk
    bool m_syncing = false;
    bool m_failed = false;
    std::string m_failure;
};

struct UndoLogContents {
    std::vector<TagChange> changes;    // in the order they were written
    std::vector<std::string> damaged;  // what was wrong with each record skipped
};

// Reads a whole log. False, with the cause, when it cannot be read or is not a log of a
// version this program reads.
bool ReadUndoLog(const std::string& path, UndoLogContents& contents, std::string& cause);

// The name a log keeps of `path`: absolute, so that an undo from another folder finds it.
std::string AbsoluteName(const std::string& path);

// The line of one record, without its line end (for the tests of the format too).
std::string UndoRecordLine(const TagChange& change);
