#pragma once
// mkdtemp for the Windows build of the test fixtures, which make their temporary
// directories with it; the MinGW C library has no mkdtemp. Read into the fixtures'
// sources by cmake/Windows.cmake (-include). Like POSIX's: the trailing "XXXXXX" of
// `pattern` becomes a name nobody has, the directory is made, and `pattern` is returned;
// nullptr when no directory could be made.

#include <cerrno>
#include <cstring>
#include <direct.h>
#include <process.h>

inline char* mkdtemp(char* pattern)
{
    static unsigned long counter = 0;
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Unlike names of parallel runs: the process id and a count, in base 36.
        unsigned long value = static_cast<unsigned long>(_getpid()) * 7919ul + counter++;
        for (std::size_t i = length - 6; i < length; ++i) {
            pattern[i] = kDigits[value % 36];
            value /= 36;
        }
        if (_mkdir(pattern) == 0)
            return pattern;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
