#pragma once

// Shares a list of independent jobs among threads, for the tools that make
// or pack thousands of files (kittool build, the zip writer).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// One thread per core, at least one and at most sixteen.
inline unsigned toolThreadsForEveryCore()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

// Runs job(i) for every i in [0, count) on `threads` threads, the calling one
// among them; each thread takes the next index once it has finished one, so
// long and short jobs even out. After the first exception a job throws no
// new job starts, and that exception is thrown again once every thread has
// stopped.
template <typename Job> void runToolJobs(std::size_t count, unsigned threads, const Job& job)
{
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads && t < count; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    if (failure) std::rethrow_exception(failure);
}
