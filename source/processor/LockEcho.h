#pragma once

#include <memory>
#include <utility>

// The wandering, cross-panned echo of a locked loop: a jitter voice, or a
// milder late ping-pong voice when ping-pong is switched on after a capture.
class LockEcho
{
public:
    static constexpr int lineSamples = 768388;
    static constexpr double maxDelaySamples = lineSamples - 2;

    LockEcho();

    // Silent and settled: processing would return nothing and change nothing.
    bool isSilent (bool active, bool jitter) const noexcept
    {
        return fade == 0.0 && filled == 0 && ! active && jitter == jitterMode;
    }

    template <typename Maths>
    std::pair<float, float> process (float inL, float inR, float loopLength, bool active, bool jitter) noexcept
    {
        if (isSilent (active, jitter))
            return { 0.0f, 0.0f };
        return processSounding<Maths> (inL, inR, loopLength, active, jitter);
    }

    void reset (bool adoptJitterMode = false) noexcept;
    void setSampleRate (double rate) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

private:
    struct AlignedFree
    {
        void operator() (float* p) const noexcept;
    };
    using Line = std::unique_ptr<float[], AlignedFree>;

    static Line allocateLine();
    template <typename Maths>
    std::pair<float, float> processSounding (float inL, float inR, float loopLength, bool active, bool jitter) noexcept;

    void followDelay (double d) noexcept;

    // Per-frame increments, worked out once per rate (or per delay) rather than per frame.
    struct Steps
    {
        double jitterFadeIn = 0.0, pingPongFadeIn = 0.0, fadeOut = 0.0, pan = 0.0, panPhase = 0.0;
        double lfo[2] {};
    };

    Line lines[2];
    int writeIndex = 0;
    int filled = 0;
    double sampleRate = 48000.0;
    double damping = 0.0;
    double fade = 0.0;
    double pan = 0.5;
    double panPhase = 0.0;
    bool jitterMode = false;
    double damped[2] {};
    double lfoPhase[2] {};
    Steps steps;
    double stepsForDelay = -1.0;
};
