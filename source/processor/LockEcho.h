#pragma once

#include <memory>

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

    // The echo of `count` frames of the loop, each frame at its own loop length,
    // into outL and outR. A silent echo writes zeros and changes nothing.
    template <typename Maths>
    void process (const float* inL, const float* inR, const float* loopLength, int count, bool active, bool jitter,
                  float* outL, float* outR) noexcept;

    void reset (bool adoptJitterMode = false) noexcept;
    void setSampleRate (double rate) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

private:
    struct AlignedFree
    {
        void operator() (float* p) const noexcept;
    };
    using Line = std::unique_ptr<float[], AlignedFree>;

    // The most frames one sounding run works out pass by pass.
    static constexpr int maxRun = 128;

    static Line allocateLine();
    template <typename Maths>
    int soundingRun (const float* inL, const float* inR, const float* loopLength, int count, bool rising, float* outL,
                     float* outR) noexcept;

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
