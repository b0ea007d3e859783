// SPDX-License-Identifier: MIT
#pragma once
// A write beyond a file-size limit (`ulimit -f`, RLIMIT_FSIZE) raises SIGXFSZ, whose
// default action ends the process on the spot: a tag written part way would stay in
// the file, with no chance for the writer's undo. Both programs ignore the signal from
// their start, so such a write fails with EFBIG instead and the undo runs. Windows has
// no such signal.

#ifndef _WIN32
#include <csignal>
#endif

inline void IgnoreFileSizeLimitSignal()
{
#ifndef _WIN32
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
