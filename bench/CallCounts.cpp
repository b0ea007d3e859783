// SPDX-License-Identifier: MIT
#include "CallCounts.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {
namespace {

// The number after "syscr:" in the text of /proc/self/io.
std::int64_t ParseSyscr(const char* text)
{
    const char* field = std::strstr(text, "syscr:");
    if (field == nullptr)
        return -1;
    return std::strtoll(field + std::strlen("syscr:"), nullptr, 10);
}

}  // namespace

std::int64_t ProcessReadSyscalls()
{
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[512] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? ParseSyscr(text) : -1;
}

std::int64_t PeakResidentKiB()
{
    struct rusage usage {};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace bench
