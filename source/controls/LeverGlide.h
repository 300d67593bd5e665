#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace kelvane
{
// A slide switch's lever on its way to a new place: at 60 Hz it covers a
// quarter of what is left each tick and settles once it is within 0.002.
class LeverGlide : private juce::Timer
{
public:
    explicit LeverGlide (std::function<void()> onStep) : step (std::move (onStep)) {}

    void snapTo (float target);
    void glideTo (float target);
    float getPosition() const { return position; }
    bool isGliding() const { return isTimerRunning(); }

private:
    void timerCallback() override;

    std::function<void()> step;
    float position = 0.0f;
    float target = 0.0f;
};
} // namespace kelvane
