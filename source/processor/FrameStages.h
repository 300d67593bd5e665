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
forcedinline void readLineStretch (float* taps, const float* line, const StretchReads& reads) noexcept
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

// Both channels' filter state and samples side by side, the left in lane 0 and
// the right in lane 1, so one vector operation steps the two filters together.
using ChannelPair = float __attribute__ ((vector_size (16)));

// A filter whose step left anything not finite starts again from rest. The branch is almost never taken, which keeps the check
// off the recursion's chain of dependent operations.
forcedinline void restartBlownUp (ChannelPair y, ChannelPair& ic1, ChannelPair& ic2) noexcept
{
    // x - x is 0 for every finite x and not a number otherwise.
    const auto finite = (y - y) + (ic1 - ic1) + (ic2 - ic2) == 0.0f;
    if ((finite[0] & finite[1]) == 0)
    {
        ic1 = finite ? ic1 : ChannelPair {};
        ic2 = finite ? ic2 : ChannelPair {};
    }
}

//==============================================================================
// The general frame loop works a stretch of frames at a time, pass by pass:
// each pass fills the per-frame values the next one reads, so only the true
// recursions (the detector, the ring's phase, the echo's damping, the filter)
// go frame by frame, and the passes between them carry nothing from one frame
// to the next. The passes are inlined into the loop, so that they are built
// with it for each kind of processor (KELVANE_VECTOR_CLONES).
struct Stretch
{
    float in[2][maxStretch];
    float detector[maxStretch];
    float feedback[maxStretch], lockMix[maxStretch], pingPong[maxStretch], delay[maxStretch], loopLength[maxStretch],
        sourceGain[maxStretch], dryGain[maxStretch], wetGain[maxStretch], width[maxStretch], saturation[maxStretch],
        ringAmount[maxStretch], bypassMix[maxStretch], duckDepth[maxStretch], outGain[maxStretch],
        hpWeight[maxStretch], lpWeight[maxStretch], notchWeight[maxStretch], cutoff[maxStretch], octaves[maxStretch],
        damping[maxStretch];
    double phase[maxStretch];
    float modulatedCutoff[maxStretch], activity[maxStretch], a1[maxStretch], a2[maxStretch], a3[maxStretch];
    float loopTap[2][maxStretch], delayTap[2][maxStretch], loopOut[2][maxStretch], echo[2][maxStretch],
        mixed[2][maxStretch];
};

// The envelope's cutoff and the filter's coefficients, frame by frame. A cutoff
// and damping at their settled values take that exact set, so an unmodulated
// filter sounds the same in both loops; a cutoff that moves takes the
// approximations. Each step is a pass of its own, with no branch.
template <typename Maths>
forcedinline void modulateFilter (Stretch& s, int count, float settledCutoff, FilterCoefficients settled, float sampleRate,
                     float envelopeCeiling) noexcept
{
    for (int t = 0; t < count; ++t)
    {
        const auto fc = s.cutoff[t];
        const auto det = s.detector[t];
        const auto octaves = s.octaves[t];
        const auto modulated = std::clamp (Maths::exp2 (det * octaves) * fc, 20.0f, envelopeCeiling);
        s.modulatedCutoff[t] = (octaves != 0.0f) & (det != 0.0f) ? modulated : fc;
    }

    // A cutoff the envelope leaves where it was is its own ratio, 1, whose log2 is 0.
    for (int t = 0; t < count; ++t)
    {
        const auto shift = std::abs (Maths::log2 (s.modulatedCutoff[t] / s.cutoff[t]));
        s.activity[t] = std::min (shift * 8.0f, 1.0f) * (1.0f - s.bypassMix[t]);
    }

    for (int t = 0; t < count; ++t)
    {
        const auto fm = s.modulatedCutoff[t];
        const auto k = s.damping[t];
        const auto f = FilterCoefficients::withDamping<Maths> (fm, k, sampleRate);
        const bool atSettled = (fm == settledCutoff) & (k == settled.k);
        s.a1[t] = atSettled ? settled.a1 : f.a1;
        s.a2[t] = atSettled ? settled.a2 : f.a2;
        s.a3[t] = atSettled ? settled.a3 : f.a3;
    }
}

// readLine for consecutive frames, each at its own distance.
forcedinline void readLineRun (float* taps, const float* line, int writePosition, const float* distance, int length,
                         int count) noexcept
{
    if (std::all_of (distance, distance + count, [first = distance[0]] (float d) { return d == first; }))
    {
        readLineStretch (taps, line, StretchReads (writePosition, distance[0], length, count));
        return;
    }
    for (int t = 0; t < count; ++t)
        taps[t] = readLine (line, writePosition + t, distance[t], length);
}

// Both lines for a stretch that does not pass their end, in runs whose reads
// reach no sample the same run writes: a run's reads, then its writes.
template <typename Maths, int n>
forcedinline void stepLines (Stretch& s, float* const loop[2], float* const delay[2], int position, int length, int count,
                float loopCrossCapture) noexcept
{
    for (int first = 0; first < count;)
    {
        int run = 1;
        while (first + run < count && std::min (s.loopLength[first + run], s.delay[first + run]) >= (float) run + 2.0f)
            ++run;

        for (int c = 0; c < n; ++c)
        {
            readLineRun (s.loopTap[c] + first, loop[c], position + first, s.loopLength + first, length, run);
            readLineRun (s.delayTap[c] + first, delay[c], position + first, s.delay + first, length, run);
        }

        for (int t = first; t < first + run; ++t)
        {
            const float in[2] = { s.in[0][t], s.in[1][t] };
            const float loopTap[2] = { s.loopTap[0][t], s.loopTap[n - 1][t] };
            const float delayTap[2] = { s.delayTap[0][t], s.delayTap[n - 1][t] };
            writeLines<Maths, n> (loop, delay, position + t, in, loopTap, delayTap,
                                  { s.loopLength[t], s.delay[t], s.pingPong[t], s.lockMix[t], s.feedback[t],
                                    s.saturation[t], s.sourceGain[t], loopCrossCapture });
        }
        first += run;
    }
}

// The locked loop's taps through the ring modulator.
template <typename Maths, int n>
forcedinline void ringModulate (Stretch& s, int count) noexcept
{
    float oscillator[maxStretch];
    for (int t = 0; t < count; ++t)
        oscillator[t] = (float) Maths::sin (s.phase[t]);

    for (int t = 0; t < count; ++t)
    {
        const auto amount = s.ringAmount[t];
        const auto ringSample = amount != 0.0f ? oscillator[t] : 0.0f;
        for (int c = 0; c < n; ++c)
        {
            const auto tap = s.loopTap[c][t];
            const auto ringed = tap * 1.4142135f * ringSample * 0.85f + tap * 0.15f;
            s.loopOut[c][t] = amount != 0.0f ? tap + (ringed - tap) * amount : tap;
        }
    }
}

// The lock echo joins the loop as the lock fades in (a mono loop hears both sides).
template <int n>
forcedinline void addEcho (Stretch& s, int count) noexcept
{
    for (int t = 0; t < count; ++t)
    {
        float echo[2] = { s.echo[0][t], s.echo[1][t] };
        if constexpr (n == 1)
            echo[0] = (echo[0] + echo[1]) * 0.5f;
        for (int c = 0; c < n; ++c)
            s.loopOut[c][t] = echo[c] != 0.0f ? s.loopOut[c][t] + echo[c] * s.lockMix[t] : s.loopOut[c][t];
    }
}

// The wet sum with the loop ducked, mixed with the dry input. Returns the
// envelope's largest activity over the frames that carry signal.
template <int n>
forcedinline float mixStretch (Stretch& s, int count) noexcept
{
    float activity = 0.0f;
    for (int t = 0; t < count; ++t)
    {
        const auto m = s.lockMix[t];
        const float loopOut[2] = { s.loopOut[0][t], s.loopOut[n - 1][t] };
        const float delayTap[2] = { s.delayTap[0][t], s.delayTap[n - 1][t] };
        float wet[(size_t) n];
        wetSum<n> (wet, loopOut, delayTap, 1.0f - s.duckDepth[t] * s.detector[t] * m, m, s.width[t]);
        for (int c = 0; c < n; ++c)
        {
            const auto v = mixSample (wet[c], s.in[c][t], s.wetGain[t], s.sourceGain[t], s.dryGain[t]);
            if (std::abs (v) > 0.000001f && s.bypassMix[t] < 0.99f)
                activity = std::max (activity, s.activity[t]);
            s.mixed[c][t] = v;
        }
    }
    return activity;
}

// The filter steps both channels together, and its check for a blow-up stays
// off the recursion's chain; the bypass crossfade follows in a pass of its own.
template <int n>
forcedinline void filterStretch (const Stretch& s, float* const out[2], int count, float ic1[2], float ic2[2]) noexcept
{
    ChannelPair state1 { ic1[0], ic1[n - 1] }, state2 { ic2[0], ic2[n - 1] };
    float filtered[2][maxStretch];
    for (int t = 0; t < count; ++t)
    {
        const FilterCoefficients f { 0.0f, s.damping[t], s.a1[t], s.a2[t], s.a3[t] };
        const OutputStage o { s.hpWeight[t], s.lpWeight[t], s.notchWeight[t], s.outGain[t], s.bypassMix[t] };
        const auto y = filterStep (ChannelPair { s.mixed[0][t], s.mixed[n - 1][t] }, state1, state2, f, o);
        restartBlownUp (y, state1, state2);
        filtered[0][t] = y[0];
        filtered[1][t] = y[1];
    }

    for (int c = 0; c < n; ++c)
    {
        for (int t = 0; t < count; ++t)
            out[c][t] = bypassOutput (filtered[c][t], s.in[c][t], { 0.0f, 0.0f, 0.0f, 0.0f, s.bypassMix[t] });
        ic1[c] = state1[c];
        ic2[c] = state2[c];
    }
}
} // namespace kelvane::frame
