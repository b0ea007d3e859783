#pragma once
// Two ways of counting what one analysis costs: calls through the core's file interface
// (a wrapper around any file system), and read system calls of the whole process as the
// kernel counts them in /proc/self/io ("syscr": read, pread64, readv and the like).

#include <cstdint>
#include <memory>
#include <string>

#include "FileAccess.h"

namespace bench {

struct InterfaceCalls {
    std::int64_t opens = 0;
    std::int64_t reads = 0;
    std::int64_t views = 0;  // the walk's looks at buffered bytes (View)
    std::int64_t bytesRead = 0;
    std::int64_t seeks = 0;
    std::int64_t closes = 0;
};

// Passes every call to `inner` and counts it.
class CountingFileSystem final : public AudioFileSystem {
public:
    explicit CountingFileSystem(AudioFileSystem& inner) : m_inner(inner) {}

    InterfaceCalls calls;

    std::unique_ptr<AudioFileHandle> OpenForAnalysis(const std::string& path) override;
    std::unique_ptr<AudioFileHandle> OpenForTagWriting(const std::string& path) override;

private:
    std::unique_ptr<AudioFileHandle> Wrap(std::unique_ptr<AudioFileHandle> handle);

    AudioFileSystem& m_inner;
};

// The process's read system calls so far, or -1 where /proc/self/io cannot be read.
// Taking the number costs a few calls itself; ReadSyscallsOf subtracts them.
std::int64_t ProcessReadSyscalls();

// Counts the read system calls that `work` makes, less the cost of counting.
template <typename Work>
std::int64_t ReadSyscallsOf(Work&& work)
{
    const std::int64_t empty0 = ProcessReadSyscalls();
    const std::int64_t empty1 = ProcessReadSyscalls();
    work();
    const std::int64_t after = ProcessReadSyscalls();
    if (empty0 < 0 || empty1 < 0 || after < 0)
        return -1;
    return (after - empty1) - (empty1 - empty0);
}

// The process's peak resident memory in KiB (getrusage).
std::int64_t PeakResidentKiB();

}  // namespace bench
