#pragma once

#include <ctime>

// CPU time of the calling thread in seconds: time the thread spent waiting for
// a core on a busy machine is left out.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
