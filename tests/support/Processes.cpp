// SPDX-License-Identifier: MIT
#include "Processes.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts real child processes under chosen conditions and sets up file system states for tests on
// Linux. StartChild prepares the argument and environment arrays, forks, and lets BecomeChild
// apply the setup before the program replaces the child; WaitForChild turns the outcome into one
// number. A setup step that fails in the child is seen only there, as exit status 126, or 127 when
// the program cannot be executed. The rest stands apart from that path: an inotify watch that
// queues events, a small tmpfs, and helpers that fill a file system or set a file's immutable
// flag.
extern char** environ;

namespace fixtures {
namespace {

constexpr uid_t kNobody = 65534;

// In the child, between fork and exec: only calls that are safe there.
void PlaceStream(int from, int to)
{
    // dup2 makes a copy without the close-on-exec flag, so a descriptor opened with O_CLOEXEC
    // still reaches the program as its standard stream.
    if (from == kClosedStream)
        ::close(to);
    else if (from != kInheritStream && from != to)
        ::dup2(from, to);
}

// Sets the soft limit of `resource` and keeps the hard one, as a shell's ulimit -S does.
bool LowerSoftLimit(int resource, rlim_t soft)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    // A soft value above the hard limit makes setrlimit fail, which ends the child with 126.
    limit.rlim_cur = soft;
    return ::setrlimit(resource, &limit) == 0;
}

[[noreturn]] void BecomeChild(const ChildSetup& setup, char** argv, char** envp)
{
    // Every signal back to its default action and none blocked: an ignored SIGXFSZ
    // would otherwise pass from the test to the program and hide that it does not
    // ignore it itself.
    for (int sig = 1; sig < NSIG; ++sig)
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    PlaceStream(setup.in, STDIN_FILENO);
    PlaceStream(setup.out, STDOUT_FILENO);
    PlaceStream(setup.err, STDERR_FILENO);
    if (setup.limitFileSize && !LowerSoftLimit(RLIMIT_FSIZE, setup.fileSizeLimit))
        ::_exit(126);
    if (setup.limitOpenFiles && !LowerSoftLimit(RLIMIT_NOFILE, setup.openFileLimit))
        ::_exit(126);
    // The folder is entered before the user changes, so it is reached with the test's own rights.
    // A relative argv[0] is then looked up from this folder, and execve does not search PATH.
    if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0)
        ::_exit(126);
    // The user id goes last: once it is given up, the process may no longer change its groups.
    if (setup.asNobody
        && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(126);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

// Whether the unprivileged user may run `path`: asked of the system by a child that has
// become that user.
bool NobodyMayRun(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // access checks the real user id, and setuid called by root changes that one as well, so
        // the answer is the unprivileged user's. Failing to become that user (2) counts as no,
        // just like a refusal (1).
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
    }
    return pid > 0 && WaitForChild(pid) == 0;
}

}  // namespace

std::string CopyForNobody(const std::string& program, const std::string& folder, std::string& why)
{
    if (::getpwuid(kNobody) == nullptr) {
        why = "this machine has no unprivileged user " + std::to_string(kNobody);
        return "";
    }
    const std::string copy = folder + "/" + std::filesystem::path(program).filename().string();
    std::error_code error;
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error || ::chmod(copy.c_str(), 0755) != 0 || ::chmod(folder.c_str(), 0755) != 0) {
        why = "the program could not be copied to " + folder;
        return "";
    }
    // The modes set above cover only the copy and its own folder; a closed folder higher up still
    // blocks the path, and only a trial as that user shows it.
    if (!NobodyMayRun(copy)) {
        why = "the user " + std::to_string(kNobody) + " cannot reach " + folder
            + " (a folder above it is closed to that user; set TMPDIR to one that is not)";
        return "";
    }
    return copy;
}

pid_t StartChild(const ChildSetup& setup)
{
    // execve wants pointers to writable strings, so they point into this copy, which must not
    // change or go away before the fork.
    std::vector<std::string> args = setup.argv;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The extra entries first: the first of two with one name is the one a program sees.
    std::vector<std::string> extra = setup.environment;
    std::vector<char*> envp;
    for (std::string& e : extra)
        envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);

    // Output the test still holds in its buffers goes out before anything the child writes to the
    // same place.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeChild(setup, argv.data(), envp.data());
    return pid;
}

int WaitForChild(pid_t pid)
{
    int status = 0;
    pid_t got;
    do {
        // A signal that arrives in the test can interrupt the wait; the child is then still
        // running, so the wait starts again.
        got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got != pid)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137, as in a shell. A program that exits with 137 by
    // itself looks the same.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string ReadToEnd(int fd)
{
    // A pipe ends only when all its writing ends are closed, so the caller must close its own copy
    // first or this waits forever.
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // the end, or EIO from a terminal whose other side is gone
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

PathWatch::PathWatch(const std::string& path, unsigned events)
    : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
{
    if (m_fd >= 0)
        m_watch = ::inotify_add_watch(m_fd, path.c_str(), events);
}

PathWatch::~PathWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

unsigned PathWatch::NextEvent(int seconds)
{
    if (m_watch < 0)
        return 0;
    // One read can bring several events, so those left from the last one are given out, oldest
    // first, before any waiting.
    if (m_pending.empty()) {
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, seconds * 1000) != 1)
            return 0;
        // As many events as are there; on a folder each holds the name of its file.
        alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
        // The buffer has room for one event with the longest file name, since inotify refuses a
        // read into one too small for the next event.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; got > 0 && at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            m_pending.push_back(event.mask);
            // The name after the fixed part varies in length: with a fixed part of 16 bytes and
            // len 16, the next event starts 32 bytes on.
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
        if (m_pending.empty())
            return 0;
    }
    const unsigned mask = m_pending.front();
    m_pending.pop_front();
    return mask;
}

SmallFileSystem::SmallFileSystem(const std::string& where, int kib)
    : m_where(where),
      m_options("size=" + std::to_string(kib) + "k")
{
    // The folder must not exist yet: mkdir fails on one that does, nothing is mounted and
    // IsMounted stays false.
    m_mounted = ::mkdir(where.c_str(), 0755) == 0
        && ::mount("tmpfs", where.c_str(), "tmpfs", 0, m_options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH takes the mount out of the tree even while something still has a file open there.
    // The empty folder stays behind.
    if (m_mounted)
        ::umount2(m_where.c_str(), MNT_DETACH);
}

bool SmallFileSystem::MakeReadOnly()
{
    // The remount changes the mounted tmpfs in place, so files already written stay readable. It
    // fails while a file there is open for writing.
    return ::mount("tmpfs", m_where.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, m_options.c_str())
        == 0;
}

bool FillUp(const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    // Without a buffer each fwrite goes straight to the file system, so a full one shows in its
    // result at once and not later at fclose.
    std::setvbuf(out, nullptr, _IONBF, 0);
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, out) == sizeof block) {
    }
    // The last partial block: byte by byte until nothing fits.
    while (std::fwrite(block, 1, 1, out) == 1) {
    }
    std::fclose(out);
    return true;
}

bool SetImmutable(const std::string& path, bool immutable, std::string& why)
{
    // Reading is enough for the flag calls, and a file that is already immutable could not be
    // opened for writing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot open the file: ") + std::strerror(errno);
        return false;
    }
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        // The other flags are read first and written back with this one bit changed, so they are
        // kept.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // The reason is put together before close, which could change errno.
    if (!set)
        why = errno == EPERM ? "the immutable flag needs root (CAP_LINUX_IMMUTABLE)"
                             : std::string(
                                   "the temporary folder's file system has no immutable "
                                   "flag: ")
                + std::strerror(errno);
    ::close(fd);
    return set;
}

}  // namespace fixtures
