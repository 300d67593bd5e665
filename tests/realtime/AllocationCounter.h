#pragma once

struct RealtimeCounts
{
    int allocations = 0;
    int frees = 0;
    int locks = 0;
};

// Counts heap allocations, frees and mutex locks made by the current thread
// while it is alive.
class ScopedRealtimeWatch
{
public:
    ScopedRealtimeWatch();
    ~ScopedRealtimeWatch();

    RealtimeCounts counted() const;
};
