/*
 * Hands out job indices through a shared atomic counter, and the calling thread works alongside
 * the helpers.
 */
#include "look/RenderThreads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kelvane
{
int renderThreadCount()
{
    return (int) std::max (1u, std::thread::hardware_concurrency());
}

void renderInParallel (int count, int threads, const std::function<void (int)>& job)
{
    std::atomic<int> next { 0 };
    const auto work = [&]
    {
        // Post-increment gives each index to exactly one worker; with count 0 nothing runs.
        for (int i = next++; i < count; i = next++)
            job (i);
    };

    std::vector<std::thread> helpers;
    // No more helpers start than there are jobs.
    for (int t = 1; t < std::min (threads, count); ++t)
        helpers.emplace_back (work);

    work();

    for (auto& helper : helpers)
        helper.join();
}
} // namespace kelvane
