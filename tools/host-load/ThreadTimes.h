#pragma once

#include <map>
#include <string>

// CPU time of every thread of this process, from /proc, in seconds.
namespace hostload
{
struct ThreadTime
{
    std::string name;
    double seconds = 0.0;
};

using ThreadTimes = std::map<int, ThreadTime>; // by thread id

ThreadTimes readThreadTimes();

// What each thread spent between two readings (threads that ended in between are left out).
ThreadTimes spentBetween (const ThreadTimes& before, const ThreadTimes& after);

// CPU time of the whole process, threads that have ended included.
double readProcessSeconds();

int currentThreadId();
} // namespace hostload
