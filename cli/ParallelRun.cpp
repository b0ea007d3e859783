// SPDX-License-Identifier: MIT
#include "ParallelRun.h"

std::size_t DefaultWorkerCount()
{
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : processors;  // 0: the system does not say
}
