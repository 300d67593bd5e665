/*
 * Draws a single-line progress readout on stderr, throttled by show and composed by draw, and the
 * destructor ends the line with a newline once anything has been drawn.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int barWidth = 30;

juce::String minutesAndSeconds (double seconds)
{
    const auto whole = (int) std::lround (seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}
} // namespace

ProgressBar::ProgressBar (bool wanted)
    : enabled (wanted && isatty (STDERR_FILENO) != 0), startMs (juce::Time::getMillisecondCounter())
{
}

ProgressBar::~ProgressBar()
{
    if (drawn)
        std::fputs ("\n", stderr);
}

void ProgressBar::show (juce::int64 done, juce::int64 total)
{
    const auto now = juce::Time::getMillisecondCounter();
    // A total of zero counts as finished; redraws come at most every 100 ms, but the full bar is
    // always drawn, so the line ends at 100 %.
    const auto fraction = total > 0 ? juce::jlimit (0.0, 1.0, (double) done / (double) total) : 1.0;
    if (! enabled || (now - lastDrawMs < 100 && fraction < 1.0))
        return;
    lastDrawMs = now;
    draw (fraction);
}

void ProgressBar::draw (double fraction)
{
    const auto elapsed = (juce::Time::getMillisecondCounter() - startMs) / 1000.0;
    const auto filled = (int) (fraction * barWidth);
    // The time left extrapolates the rate so far: at 25 % after 10 s, 10 × 0.75 / 0.25 gives 30 s,
    // shown as 0:30.
    const auto left = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
    const auto line = "\rrendering [" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled)
                      + "] " + juce::String ((int) (fraction * 100.0)).paddedLeft (' ', 3) + " %  " + minutesAndSeconds (elapsed)
                      + " elapsed, " + (fraction > 0.0 ? minutesAndSeconds (left) : juce::String ("-:--")) + " left ";
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
    drawn = true;
}
