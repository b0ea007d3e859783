// SPDX-License-Identifier: MIT
#pragma once
// The few file operations the analysis and the tag writer need, behind an interface so
// that a test can count or fail them and another platform can bring its own.
//
// Positions are 64-bit everywhere: a tag sits at the real end of a file of any size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using FileOffset = std::int64_t;

// Why an operation failed, in the terms a user can act on. The operations themselves
// answer only true or false; a caller that wants to say why asks the file system.
enum class FileError {
    None,
    NotFound,    // nothing at the path, or a symbolic link that leads nowhere
    NotRegular,  // a directory, FIFO, socket or device
    InUse,       // another program holds the file (a lock or a sharing mode)
    PermissionDenied,
    NoSpace,   // the disk or the user's quota is full
    ReadOnly,  // the file system is mounted read-only
    TooLarge,  // beyond a file-size limit or the largest file the system holds
    NameTooLong,
    Changed,     // the path named another file by the time it was opened
    SystemFile,  // a file the system makes up (/proc, /sys and the like), not one stored
    Other,       // an I/O error or anything else
};

// What tells two names of one file from two files: the device and the file's number on
// it (st_dev and st_ino on POSIX, the volume's serial number and the file index on
// Windows).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.file == b.file;
    }
    friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
    friend bool operator<(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device != b.device ? a.device < b.device : a.file < b.file;
    }
};

// A file's modification time, as the system keeps it: seconds and nanoseconds since its
// epoch. Only given back to the same system.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

// An open file. Closing happens in Close() or, at the latest, in the destructor, so a
// handle is released on every path.
class AudioFileHandle {
public:
    virtual ~AudioFileHandle() = default;

    // Moves the position by `distance` bytes from where it is. Moving past the end is
    // allowed (a later read then returns 0 bytes); false only when the target would lie
    // before the start of the file.
    [[nodiscard]] virtual bool SeekRelative(FileOffset distance) = 0;

    // Moves the position to `distance` bytes from the end (`distance` is 0 or negative).
    // False, with the position unchanged, when the target lies before the start: the
    // file is shorter than -distance bytes.
    [[nodiscard]] virtual bool SeekFromEnd(FileOffset distance) = 0;

    // Reads up to `size` bytes at the position and advances it by what was read.
    // `bytesRead` is `size` in the middle of the file, fewer near its end, and 0 at or
    // past the end; all of these return true. False only on an I/O error.
    [[nodiscard]] virtual bool Read(void* buffer, std::size_t size, std::size_t& bytesRead) = 0;

    // Shows the bytes at the position without moving it, for a caller that looks at
    // many small pieces (the frame walk): `bytes` then points at `shown` bytes of the
    // file from the position on, valid until the next call on this handle. `shown` is at
    // least `size` in the middle of the file, fewer only when the file ends sooner (0 at
    // or past its end), and may be more where the handle holds more of the file in
    // memory. False only on an I/O error.
    // `scratch`, with room for `size` bytes, serves a handle that holds nothing: by
    // default the bytes are read into it and the position moved back, so a decorator
    // that passes on only Read still sees every byte the caller looks at.
    [[nodiscard]] virtual bool View(std::size_t size, unsigned char* scratch,
                                    const unsigned char*& bytes, std::size_t& shown)
    {
        bytes = scratch;
        if (!Read(scratch, size, shown))
            return false;
        return SeekRelative(-static_cast<FileOffset>(shown));
    }

    // Writes `size` bytes at the position, extending the file when the position is at
    // or past its end. `bytesWritten` tells how many reached the file; fewer than `size`
    // (a full disk, a size limit) returns false.
    [[nodiscard]] virtual bool Write(const void* buffer, std::size_t size,
                                     std::size_t& bytesWritten) = 0;

    // Makes the position the new end of the file.
    [[nodiscard]] virtual bool SetEndOfFile() = 0;

    // Makes what was written and cut so far durable: on the disk, not only in the
    // system's cache, so that a power cut after a write that reported success keeps it.
    // False when the system cannot say it is: an I/O error that surfaces only now.
    [[nodiscard]] virtual bool Sync() = 0;

    // The file's modification time, and setting it back, for a write that keeps it.
    // False where the file system cannot, as these defaults do.
    virtual bool GetModificationTime(FileTime& time) const
    {
        static_cast<void>(time);
        return false;
    }
    [[nodiscard]] virtual bool SetModificationTime(const FileTime& time)
    {
        static_cast<void>(time);
        return false;
    }

    // The current position, for restoring after a failed write.
    virtual FileOffset Position() const = 0;

    // The open file's identity; false where the file system cannot tell, as this
    // default does.
    virtual bool Identify(FileIdentity& identity) const
    {
        static_cast<void>(identity);
        return false;
    }

    // Releases the file. Further calls do nothing and return true.
    [[nodiscard]] virtual bool Close() = 0;
};

class AudioFileSystem {
public:
    virtual ~AudioFileSystem() = default;

    // Opens an existing regular file for reading; others may read it meanwhile.
    // Refuses (nullptr) a missing file, anything that is not a regular file (directory,
    // FIFO, socket, device), a file it may not read, and one a writer holds. What is not
    // a regular file is refused by its name before anything is opened: some devices act
    // on being opened. Files the system makes up (/proc, /sys) are refused by both opens:
    // some never end or block a reader, and writing one changes the system, not a file.
    virtual std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) = 0;

    // Opens a regular file for reading and writing with nobody else sharing it, creating
    // an empty one when nothing exists at `path` (the dialog's save). Refuses (nullptr)
    // anything that is not a regular file, a file it may not write, and one that anybody
    // else holds open through this interface.
    virtual std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) = 0;

    // As OpenForTagWriting, but only a file that exists at this moment: nothing is
    // created, not even the missing target of a symbolic link (the command line's
    // edits, which must not turn a name removed meanwhile into a new file). A file
    // system that cannot open without creating refuses, as this default does.
    virtual std::unique_ptr<AudioFileHandle> OpenExistingForTagWriting(const std::string& path)
    {
        static_cast<void>(path);
        return nullptr;
    }

    // Why the last failed operation through this file system, or a handle it opened,
    // failed; None while nothing has failed.
    virtual FileError LastError() const { return FileError::None; }
};
