/*
 * Reads CPU times from the Linux /proc tree. readThreadTimes walks the process's task directories
 * and pairs each thread's comm name with the utime plus stime from its stat line, converted from
 * clock ticks to seconds. spentBetween subtracts two such readings id by id, and
 * readProcessSeconds applies the same parser to the whole process's stat line.
 */
#include "ThreadTimes.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace hostload
{
namespace
{
std::string readLine (const std::string& path)
{
    // A missing file, such as that of a thread that ended after readdir listed it, yields an empty
    // string, which secondsOf turns into 0.
    std::ifstream in (path);
    std::string line;
    std::getline (in, line);
    return line;
}

// utime + stime of /proc/self/task/ID/stat; the name in parentheses may hold spaces.
double secondsOf (const std::string& stat)
{
    const auto close = stat.rfind (')');
    if (close == std::string::npos)
        return 0.0;
    // Skipping ") " leaves field 3, the state, first. The loop then counts fields to pick utime at
    // 14 and stime at 15.
    std::istringstream fields (stat.substr (close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index)
    {
        if (index == 14)
            utime = std::stoull (field);
        else if (index == 15)
        {
            stime = std::stoull (field);
            break;
        }
    }
    return (double) (utime + stime) / (double) sysconf (_SC_CLK_TCK);
}
} // namespace

ThreadTimes readThreadTimes()
{
    ThreadTimes times;
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            // This skips the "." and ".." entries; every other entry is a numeric thread id.
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = std::string ("/proc/self/task/") + entry->d_name;
            times[std::stoi (entry->d_name)] = { readLine (task + "/comm"), secondsOf (readLine (task + "/stat")) };
        }
        closedir (dir);
    }
    return times;
}

ThreadTimes spentBetween (const ThreadTimes& before, const ThreadTimes& after)
{
    ThreadTimes spent;
    for (const auto& [id, time] : after)
    {
        const auto earlier = before.find (id);
        // A thread absent from the earlier reading is charged its whole CPU time.
        spent[id] = { time.name, time.seconds - (earlier != before.end() ? earlier->second.seconds : 0.0) };
    }
    return spent;
}

double readProcessSeconds()
{
    return secondsOf (readLine ("/proc/self/stat"));
}

int currentThreadId()
{
    return (int) syscall (SYS_gettid);
}
} // namespace hostload
