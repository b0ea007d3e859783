// SPDX-License-Identifier: MIT
#pragma once
// Real second processes and real limits for the tests that must meet a fault the way it
// happens (POSIX only): a child started with its own file-size limit, standard streams
// of the test's choosing (a file, a pipe, a terminal, /dev/full, or closed) and every
// signal at its default action, so that what the child ignores, it ignores by itself.
// Beside it, a watch on the opens of a path, and a small file system of its own.

#include <sys/resource.h>
#include <sys/types.h>

#include <deque>
#include <string>
#include <vector>

namespace fixtures {

constexpr int kInheritStream = -1;  // the test's own stream
constexpr int kClosedStream = -2;   // closed in the child

struct ChildSetup {
    std::vector<std::string> argv;  // argv[0] is the program's path
    int in = kInheritStream;        // a descriptor the child gets as standard input
    int out = kInheritStream;       // ... as standard output
    int err = kInheritStream;       // ... as standard error
    bool limitFileSize = false;
    rlim_t fileSizeLimit = 0;  // RLIMIT_FSIZE in bytes, when limited
    bool limitOpenFiles = false;
    rlim_t openFileLimit = 0;              // RLIMIT_NOFILE's soft limit, when limited
    std::vector<std::string> environment;  // extra NAME=value entries
    bool asNobody = false;                 // run as the unprivileged user 65534 (needs root)
    std::string directory;                 // the child's working folder ("": the test's)
};

// Starts the child; -1 when it cannot be started.
pid_t StartChild(const ChildSetup& setup);

// Waits for the child: its exit status, 128 + the signal that ended it, or -1.
int WaitForChild(pid_t pid);

// A copy of `program` that the unprivileged user can run, placed in `folder` (which is
// opened to everyone), for a test that runs a program as that user: the build folder may
// lie where that user cannot go (root's home, a private temporary folder). "" with `why`
// set where this machine offers no such thing: no user 65534, or a temporary folder that
// user cannot reach.
std::string CopyForNobody(const std::string& program, const std::string& folder, std::string& why);

// Everything that can be read from `fd` until its end, then closes it.
std::string ReadToEnd(int fd);

// An inotify watch for `events` (IN_OPEN, IN_CLOSE_NOWRITE, ...) on one path: a file, or
// a folder, whose files' events it then gives, one by one.
class PathWatch {
public:
    PathWatch(const std::string& path, unsigned events);
    PathWatch(const PathWatch&) = delete;
    PathWatch& operator=(const PathWatch&) = delete;
    ~PathWatch();

    bool IsWatching() const { return m_watch >= 0; }
    // Waits up to `seconds` for the next event; false when none came.
    bool WaitForEvent(int seconds) { return NextEvent(seconds) != 0; }
    // Waits up to `seconds` for the next event: its mask (IN_MODIFY, ...), 0 when none came.
    unsigned NextEvent(int seconds);
    // Whether any event is waiting, without waiting.
    bool HasEvent() { return WaitForEvent(0); }

private:
    int m_fd;
    int m_watch = -1;
    std::deque<unsigned> m_pending;  // events read and not yet given
};

// A tmpfs of `kib` KiB mounted at `where` while this lives (root only).
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& where, int kib);
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem();

    bool IsMounted() const { return m_mounted; }
    bool MakeReadOnly();

private:
    std::string m_where;
    std::string m_options;
    bool m_mounted = false;
};

// Writes blocks into `path` until the file system is full; false when it cannot start.
bool FillUp(const std::string& path);

// Sets or clears the immutable flag of a file (chattr +i, chattr -i); false, with why
// not in `why`, when it cannot (it needs root, and a file system that has the flag).
bool SetImmutable(const std::string& path, bool immutable, std::string& why);

}  // namespace fixtures
