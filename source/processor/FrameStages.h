#pragma once

#include "processor/FastMaths.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

// The per-frame stages of the engine. The general frame loop and the steady
// loop both build every output sample from these, so the two can never
// disagree by a single bit.
namespace kelvane::frame
{
constexpr float pi = 3.1415927f;
constexpr float sqrtHalf = 0.70710677f;
constexpr float oneMinusSqrtHalf = 0.29289323f;
constexpr double twoPi = 6.283185307179586;

inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

// Reads a line at a fractional distance behind the write position. The
// distance is at least one sample, so the sample about to be written in this
// frame never contributes.
inline float readLine (const float* line, int writePosition, float distance, int length) noexcept
{
    auto pos = (float) writePosition - distance;
    if (pos < 0.0f)
    {
        pos += (float) length;
        // A position a hair below zero rounds up to the length itself: that is
        // the line's first sample, not one past its end.
        if (pos >= (float) length)
            pos = 0.0f;
    }

    const auto i0 = (int) pos;
    const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
    const auto frac = pos - (float) i0;
    const auto s0 = finiteOrZero (line[i0]);
    const auto s1 = finiteOrZero (line[i1]);
    return s0 + (s1 - s0) * frac;
}

inline double followEnvelope (double envelope, double input, double attack, double release) noexcept
{
    const auto coefficient = input > envelope ? attack : release;
    return input + (envelope - input) * coefficient;
}

// Where the detector listens this block, and its one-pole coefficients: the
// sidechain when one is connected, nothing when it is chosen but missing,
// otherwise the input.
struct DetectorSource
{
    const float* left = nullptr;
    const float* right = nullptr;
    bool useSidechain = false;
    double attack = 0.0;
    double release = 0.0;

    double inputAt (int t, const float in[2]) const noexcept
    {
        if (left != nullptr)
            return (std::abs ((double) finiteOrZero (left[t])) + std::abs ((double) finiteOrZero (right[t]))) * 0.5;
        if (! useSidechain)
            return (std::abs ((double) in[0]) + std::abs ((double) in[1])) * 0.5;
        return 0.0;
    }

    // The envelope after frame t.
    double follow (double envelope, int t, const float in[2]) const noexcept
    {
        return followEnvelope (envelope, inputAt (t, in), attack, release);
    }
};

inline float detectorLevel (double envelope) noexcept
{
    return std::min ((float) envelope * 3.0f, 1.0f);
}

// The ring oscillator runs even while unheard.
inline double advancePhase (double phase, double increment) noexcept
{
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
    return phase;
}

// Both delay lines for one frame: the taps they give and the samples they take.
struct LineFrame
{
    float loopLength, delay, pingPong, lockMix, feedback, saturation, sourceGain, loopCrossCapture;
};

template <int n>
struct Taps
{
    float loop[(size_t) n];
    float delay[(size_t) n];
};

// What both lines take at one position, given the taps read there. Callers
// that know the lock is silent (its saturation, sat x 0, can never be above
// zero) leave the saturator out, and with it the one call that stops the
// compiler from vectorising their loop.
template <typename Maths, int n, bool lockAudible = true>
forcedinline void writeLines (float* const loop[2], float* const delay[2], int position, const float in[2], const float loopTap[],
                 const float delayTap[], const LineFrame& f) noexcept
{
    float loopFb[(size_t) n], delayFb[(size_t) n], feed[(size_t) n];
    const auto p = f.pingPong;
    const auto m = f.lockMix;
    if constexpr (n == 2)
    {
        const auto q = p - m * p * f.loopCrossCapture;
        loopFb[0] = loopTap[0] + (loopTap[1] - loopTap[0]) * q;
        loopFb[1] = loopTap[1] + (loopTap[0] - loopTap[1]) * q;
        delayFb[0] = delayTap[0] + (delayTap[1] - delayTap[0]) * p;
        delayFb[1] = delayTap[1] + (delayTap[0] - delayTap[1]) * p;
        const auto inL = f.sourceGain * in[0];
        const auto inR = f.sourceGain * in[1];
        feed[0] = inL + ((inL + inR) * sqrtHalf - inL) * p;
        feed[1] = inR - inR * p;
    }
    else
    {
        loopFb[0] = loopTap[0];
        delayFb[0] = delayTap[0];
        feed[0] = f.sourceGain * in[0];
    }

    // The loop line's recirculation rises to unity as the lock fades in.
    const auto fb = f.feedback;
    const auto e = fb + (1.0f - fb) * m;
    const auto satMix = f.saturation * m;
    const auto drive = f.saturation * 9.0f + 1.0f;
    for (int c = 0; c < n; ++c)
    {
        delay[c][position] = finiteOrZero (feed[c] + fb * delayFb[c]);

        auto recirculated = e * loopFb[c];
        if (lockAudible && satMix > 0.0f)
            recirculated += (Maths::tanh (recirculated * drive) / drive - recirculated) * satMix;
        loop[c][position] = finiteOrZero (feed[c] * (1.0f - m) + recirculated);
    }
}

template <typename Maths, int n>
Taps<n> stepLines (float* const loop[2], float* const delay[2], int position, int length, const float in[2],
                   const LineFrame& f) noexcept
{
    Taps<n> taps;
    for (int c = 0; c < n; ++c)
    {
        taps.loop[c] = readLine (loop[c], position, f.loopLength, length);
        taps.delay[c] = readLine (delay[c], position, f.delay, length);
    }
    writeLines<Maths, n> (loop, delay, position, in, taps.loop, taps.delay, f);
    return taps;
}

// Longest run of frames whose reads at this distance reach no sample written
// earlier in the same run: its reads can all be done before its writes.
inline int independentFrames (float distance) noexcept
{
    return std::max (1, (int) distance - 1);
}

// Where `count` consecutive frames from writePosition read a line at a
// distance: the sample before each read and how far past it. Every line read
// at the same distance reads at the same places.
constexpr int maxStretch = 128;

struct StretchReads
{
    int writePosition, count, length;
    float distance;
    bool consecutive;
    int first[maxStretch];
    float frac[maxStretch];

    StretchReads (int position, float distanceBehind, int lineLength, int frames) noexcept
        : writePosition (position), count (frames), length (lineLength), distance (distanceBehind)
    {
        for (int t = 0; t < count; ++t)
        {
            const auto behind = (float) (writePosition + t) - distance;
            const auto wrapped = behind + (float) length;
            const auto pos = behind < 0.0f ? wrapped : behind;
            first[t] = (int) pos;
            frac[t] = pos - (float) first[t];
        }

        int gaps = 0;
        for (int t = 0; t < count; ++t)
            gaps += first[t] - t != first[0] ? 1 : 0;
        consecutive = gaps == 0 && first[count - 1] + 1 < length;
    }
};

// readLine for every frame of a stretch. When they read consecutive samples
// (the usual case) each sample is guarded once, in a loop the compiler can
// vectorise.
inline void readLineStretch (float* taps, const float* line, const StretchReads& reads) noexcept
{
    const auto count = reads.count;
    if (! reads.consecutive)
    {
        for (int t = 0; t < count; ++t)
            taps[t] = readLine (line, reads.writePosition + t, reads.distance, reads.length);
        return;
    }

    float guarded[maxStretch + 1];
    const auto* from = line + reads.first[0];
    for (int k = 0; k <= count; ++k)
        guarded[k] = finiteOrZero (from[k]);
    for (int t = 0; t < count; ++t)
        taps[t] = guarded[t] + (guarded[t + 1] - guarded[t]) * reads.frac[t];
}

// The wet signal: the (ducked) locked loop and the live delay, then width.
template <int n>
void wetSum (float* wet, const float* loopOut, const float* delayTap, float duckGain, float lockMix,
             float width) noexcept
{
    const auto wetScale = 1.0f - oneMinusSqrtHalf * lockMix;
    for (int c = 0; c < n; ++c)
        wet[c] = (duckGain * loopOut[c] + lockMix * delayTap[c]) * wetScale;

    if constexpr (n == 2)
    {
        const auto mid = (wet[0] + wet[1]) * 0.5f;
        const auto side = (wet[0] - wet[1]) * 0.5f * width;
        wet[0] = mid + side;
        wet[1] = mid - side;
    }
}

// One channel's wet signal and dry input, mixed.
inline float mixSample (float wet, float in, float wetGain, float sourceGain, float dryGain) noexcept
{
    return wetGain * wet + in * sourceGain * dryGain;
}

// The zero-delay-feedback state-variable filter's coefficients for one cutoff and resonance.
struct FilterCoefficients
{
    float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;

    template <typename Maths>
    static FilterCoefficients at (float cutoffHz, float resonance, float sampleRate) noexcept
    {
        return withDamping<Maths> (cutoffHz, damping (resonance), sampleRate);
    }

    static float damping (float resonance) noexcept { return 1.0f / (resonance * 9.3f * resonance + 0.707f); }

    template <typename Maths>
    static FilterCoefficients withDamping (float cutoffHz, float k, float sampleRate) noexcept
    {
        FilterCoefficients f;
        f.g = Maths::tan (pi * cutoffHz / sampleRate);
        f.k = k;
        f.a1 = 1.0f / (1.0f + f.g * (f.g + f.k));
        f.a2 = f.g * f.a1;
        f.a3 = f.g * f.a2;
        return f;
    }
};

struct OutputStage
{
    float hpWeight, lpWeight, notchWeight, outGain, bypassMix;
};

// One step of the filter, output gain applied, for one channel's mixed sample
// or, in a vector of floats, for both channels at once: the same operations in
// the same order either way, so the two give the same bits.
template <typename Value>
forcedinline Value filterStep (Value v, Value& ic1, Value& ic2, const FilterCoefficients& f, const OutputStage& o) noexcept
{
    const Value ve = v - ic2;
    const Value bp = f.a1 * ic1 + f.a2 * ve;
    const Value lp = ic2 + f.a2 * ic1 + f.a3 * ve;
    ic1 = 2.0f * bp - ic1;
    ic2 = 2.0f * lp - ic2;
    const Value notch = v - f.k * bp;
    const Value high = notch - lp;
    return (high * o.hpWeight + lp * o.lpWeight + notch * o.notchWeight) * o.outGain;
}

// The bypass crossfade between the filtered sample and the input: the sample the host gets.
inline float bypassOutput (float y, float in, const OutputStage& o) noexcept
{
    const auto out = o.bypassMix == 1.0f ? in : y + (in - y) * o.bypassMix;
    return finiteOrZero (out);
}

// Filters one channel's mixed sample, applies the output gain and the bypass
// crossfade, and returns the sample the host gets.
inline float filterAndBypass (float v, float in, float& ic1, float& ic2, const FilterCoefficients& f,
                              const OutputStage& o) noexcept
{
    const auto y = filterStep (v, ic1, ic2, f, o);
    const bool blownUp = ! std::isfinite (y) || ! std::isfinite (ic1) || ! std::isfinite (ic2);
    ic1 = blownUp ? 0.0f : ic1;
    ic2 = blownUp ? 0.0f : ic2;
    return bypassOutput (y, in, o);
}
} // namespace kelvane::frame
