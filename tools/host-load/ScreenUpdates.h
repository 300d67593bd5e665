#pragma once

#include <atomic>
#include <thread>

// Counts the updates of the screen: every time something is drawn on the
// root window of the display (and so on any window), after the last one was
// counted. It runs on a thread and a display connection of its own, which
// sleeps until the server reports damage.
namespace hostload
{
class ScreenUpdates
{
public:
    ScreenUpdates();
    ~ScreenUpdates();

    long count() const { return updates.load(); }
    int threadId() const { return tid.load(); }

private:
    void run();

    std::atomic<long> updates { 0 };
    std::atomic<int> tid { 0 };
    std::atomic<bool> stopping { false };
    std::thread worker;
};
} // namespace hostload
