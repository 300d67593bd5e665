#pragma once

#include <juce_core/juce_core.h>

// One line on stderr, redrawn in place: a bar from 0 to 100 %, the time so
// far and an estimate of the time left. Silent when stderr is not a terminal.
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void show (juce::int64 done, juce::int64 total);

private:
    void draw (double fraction);

    bool enabled;
    bool drawn = false;
    juce::uint32 startMs, lastDrawMs = 0;
};
