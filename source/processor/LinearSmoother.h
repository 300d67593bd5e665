#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A value that glides in a straight line to each new target over a fixed time.
// Unlike the framework's own smoother it ignores a target within the framework's
// approximate float comparison of the current one: a host tempo that wanders by
// a float step from block to block would otherwise restart the delay's glide on
// every block, so that it never arrives and never settles.
class LinearSmoother
{
public:
    explicit LinearSmoother (double rampSeconds) noexcept : seconds (rampSeconds) {}

    void setRampLength (double sampleRate) noexcept { ramp.reset (sampleRate, seconds); }

    void setTargetValue (float target) noexcept
    {
        if (! juce::approximatelyEqual (target, ramp.getTargetValue()))
            ramp.setTargetValue (target);
    }

    void setCurrentAndTargetValue (float value) noexcept { ramp.setCurrentAndTargetValue (value); }
    float getNextValue() noexcept { return ramp.getNextValue(); }
    float getCurrentValue() const noexcept { return ramp.getCurrentValue(); }
    float getTargetValue() const noexcept { return ramp.getTargetValue(); }
    bool isSmoothing() const noexcept { return ramp.isSmoothing(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ramp;
    double seconds;
};
