/*
 * Runs a stereo echo off two circular delay lines, one per channel. process walks the block: it
 * writes zeros while the echo is silent, switches jitter mode only once the fade has reached zero,
 * and hands each sounding stretch to soundingRun, which returns how many frames it used.
 * soundingRun works out per-frame fades, pan and LFO phases, reads interpolated taps at a wobbling
 * distance behind writeIndex, damps each channel, and writes back a cross-fed, tanh-shaped drive.
 * setSampleRate recomputes every per-frame step and makes followDelay recompute on the next frame.
 */
#include "processor/LockEcho.h"

#include "processor/FastMaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double sixKilohertzRadians = 37699.11184307752;
constexpr double lfoHz[2] { 0.073, 0.091 };

// Applied to the input samples only, so one bad input sample cannot reach the drive and the lines.
double finiteOrZero (double x) noexcept
{
    return std::isfinite (x) ? x : 0.0;
}
} // namespace

void LockEcho::AlignedFree::operator() (float* p) const noexcept
{
    std::free (p);
}

LockEcho::Line LockEcho::allocateLine()
{
    // aligned_alloc needs a size that is a multiple of the alignment, so the byte count is padded
    // up to the next multiple of 32; for example 100 bytes becomes 128.
    constexpr auto bytes = ((sizeof (float) * lineSamples + 31) / 32) * 32;
    auto* memory = static_cast<float*> (std::aligned_alloc (32, bytes));
    if (memory == nullptr)
        throw std::bad_alloc();

    // The whole block, padding included, starts as silence.
    std::memset (memory, 0, bytes);
    return Line (memory);
}

LockEcho::LockEcho()
    : lines { allocateLine(), allocateLine() }
{
    // Fills the steps for the default rate before reset sets the starting phases.
    setSampleRate (sampleRate);
    reset();
}

void LockEcho::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    // One-pole lowpass coefficient 1 - exp(-2π·6000/rate), about 0.544 at 48 kHz.
    damping = 1.0 - std::exp (-sixKilohertzRadians / rate);
    // Each step is the reciprocal of a duration in samples: jitter fades in over 3 s, every fade
    // out takes 0.2 s, and pan slews across its range in 30 ms.
    steps.jitterFadeIn = 1.0 / (sampleRate * 3.0);
    steps.fadeOut = 1.0 / (sampleRate * 0.2);
    steps.pan = 1.0 / (sampleRate * 0.03);
    for (int c = 0; c < 2; ++c)
        steps.lfo[c] = lfoHz[c] * twoPi / sampleRate;
    // The clamped delay is never below 1, so -1 matches none, and the next followDelay recomputes
    // for the new rate.
    stepsForDelay = -1.0;
}

// Steps that depend on the echo's delay, worked out again only when it moves.
void LockEcho::followDelay (double d) noexcept
{
    // An exact match is enough to skip, because these steps depend only on d and sampleRate.
    if (d == stepsForDelay)
        return;
    stepsForDelay = d;
    // panPhase covers 2 every two delays, so the pan target flips once per delay and the echo
    // alternates sides each repeat.
    steps.panPhase = 1.0 / d;
    // The ping-pong fade-in lasts two delays, held between 0.2 s and 2 s; d = 24000 at 48 kHz
    // gives 1 s, a step of 1/48000.
    steps.pingPongFadeIn = 1.0 / (sampleRate * std::clamp (2.0 * d / sampleRate, 0.2, 2.0));
}

void LockEcho::reset (bool adoptJitterMode) noexcept
{
    writeIndex = 0;
    // Line contents stay, but with filled at zero no tap is heard until its sample is written
    // again.
    filled = 0;
    damped[0] = damped[1] = 0.0;
    fade = 0.0;
    pan = 0.5;
    panPhase = 0.0;
    lfoPhase[0] = 0.0;
    // The second LFO starts 1.3 rad ahead so the two channels do not wobble in step.
    lfoPhase[1] = 1.3;
    jitterMode = adoptJitterMode;
}

template <typename Maths>
void LockEcho::process (const float* inL, const float* inR, const float* loopLength, int count, bool active, bool jitter,
                        float* outL, float* outR) noexcept
{
    for (int t = 0; t < count;)
    {
        // Once silent and settled, the rest of the block is zeros and no state changes, so the
        // loop can stop.
        if (isSilent (active, jitter))
        {
            std::fill (outL + t, outL + count, 0.0f);
            std::fill (outR + t, outR + count, 0.0f);
            return;
        }

        // A mode change waits until the old voice has faded fully to zero.
        if (jitter != jitterMode && fade == 0.0)
            reset (jitter);

        // With a mode change pending, the voice keeps falling instead of rising.
        const bool rising = active && jitter == jitterMode;
        if (rising || fade != 0.0)
        {
            t += soundingRun<Maths> (inL + t, inR + t, loopLength + t, count - t, rising, outL + t, outR + t);
            continue;
        }

        // Inactive and faded out with content left: clear it so isSilent can become true, then
        // emit one zero frame.
        if (filled != 0)
            reset();
        outL[t] = outR[t] = 0.0f;
        ++t;
    }
}

// Frames that sound, as many as can be worked out pass by pass: the fades,
// pan and LFO phases frame by frame (short recursions), then every tap (they
// reach no sample the run writes), the damping recursion, and the writes. A
// falling fade ends the run at the frame that brings it to zero.
template <typename Maths>
KELVANE_VECTOR_CLONES int LockEcho::soundingRun (const float* inL, const float* inR, const float* loopLength, int count, bool rising,
                           float* outL, float* outR) noexcept
{
    double shape[maxRun], panShare[maxRun], delay[maxRun], depth[maxRun], phase[2][maxRun];
    const auto delayScale = jitterMode ? 0.75 : 1.0;
    const auto depthLimit = sampleRate * (jitterMode ? 0.002 : 0.0007);
    // room also stops at the end of the line, so one run's writes never wrap.
    const auto room = std::min ({ count, maxRun, lineSamples - writeIndex });

    int frames = 0;
    while (frames < room)
    {
        const double d = std::clamp ((double) loopLength[frames] * delayScale, 1.0, maxDelaySamples);
        // Wobble depth is 1.5% of the delay, capped at 2 ms for jitter or 0.7 ms otherwise.
        const double frameDepth = std::min (0.015 * d, depthLimit);
        // A tap is at least d - depth behind, and must stay behind the run's first write.
        if (frames > 0 && d - frameDepth < frames + 2.0)
            break;

        followDelay (d);
        if (rising)
            fade = std::min (1.0, fade + (jitterMode ? steps.jitterFadeIn : steps.pingPongFadeIn));
        else
            fade = std::max (0.0, fade - steps.fadeOut);

        // pan heads for 0 in the first half of the panPhase cycle and for 1 in the second, moving
        // by at most steps.pan per frame.
        const double panTarget = panPhase < 1.0 ? 0.0 : 1.0;
        pan += std::clamp (panTarget - pan, -steps.pan, steps.pan);
        panPhase += steps.panPhase;
        if (panPhase >= 2.0)
            panPhase -= 2.0;

        for (int c = 0; c < 2; ++c)
        {
            // The phase is stored before it is advanced; the tap pass reads the stored value.
            phase[c][frames] = lfoPhase[c];
            lfoPhase[c] += steps.lfo[c];
            if (lfoPhase[c] >= twoPi)
                lfoPhase[c] -= twoPi;
        }

        // Smoothstep 3f² - 2f³ of the fade, flat at both ends; fade 0.5 gives 0.5.
        shape[frames] = (3.0 - 2.0 * fade) * fade * fade;
        panShare[frames] = 0.72 * pan;
        delay[frames] = d;
        depth[frames] = frameDepth;
        // Counting first keeps the frame that brings a falling fade to zero inside the run.
        ++frames;
        if (! rising && fade == 0.0)
            break;
    }

    double tap[2][maxRun];
    for (int c = 0; c < 2; ++c)
    {
        double distance[maxRun];
        // Distance is the delay plus a sine wobble, held inside the line.
        for (int t = 0; t < frames; ++t)
            distance[t] = std::clamp (Maths::sin (phase[c][t]) * depth[t] + delay[t], 1.0, maxDelaySamples);

        const float* line = lines[c].get();
        for (int t = 0; t < frames; ++t)
        {
            const double mc = distance[t];
            // Distance is at most lineSamples - 2, so one wrap always brings the read position
            // into range.
            double pos = (double) (writeIndex + t) - mc;
            pos = pos < 0.0 ? pos + lineSamples : pos;
            const int i0 = (int) pos;
            const int i1 = i0 == lineSamples - 1 ? 0 : i0 + 1;
            const double s0 = line[i0];
            // filled is whole, so this is filled >= ceil (mc)
            const auto heard = (double) std::min (filled + t, lineSamples) >= mc;
            // Linear interpolation between i0 and i1.
            tap[c][t] = heard ? s0 + ((double) line[i1] - s0) * (pos - i0) : 0.0;
        }
    }

    double dampedAfter[2][maxRun];
    for (int t = 0; t < frames; ++t)
        for (int c = 0; c < 2; ++c)
        {
            damped[c] += (tap[c][t] - damped[c]) * damping;
            dampedAfter[c][t] = damped[c];
        }

    // Any non-finite tap or damped value clears the state and silences the run; the frames still
    // count so that process moves on.
    bool finite = true;
    for (int t = 0; t < frames; ++t)
        finite &= std::isfinite (tap[0][t]) & std::isfinite (tap[1][t]) & std::isfinite (dampedAfter[0][t])
                  & std::isfinite (dampedAfter[1][t]);
    if (! finite)
    {
        reset();
        std::fill (outL, outL + frames, 0.0f);
        std::fill (outR, outR + frames, 0.0f);
        return frames;
    }

    // Each side feeds the other's damped echo back, under the tanh.
    double drive[2][maxRun];
    for (int t = 0; t < frames; ++t)
    {
        // pan share k runs from 0 to 0.72: pan 0 sends left the full g and right 0.28 of it, pan 1
        // the reverse.
        const double g = 0.18 * shape[t];
        const double k = panShare[t];
        // Feedback is 0.8 of the other side's damped tap; doubling before tanh and halving after
        // keeps each written sample below 0.5 in size.
        drive[0][t] = ((1.0 - k) * g * finiteOrZero (inL[t]) + 0.8 * dampedAfter[1][t]) * 2.0;
        drive[1][t] = ((k + 0.28) * g * finiteOrZero (inR[t]) + 0.8 * dampedAfter[0][t]) * 2.0;
        // The output is the undamped tap, shaped by the fade.
        outL[t] = (float) (0.45 * shape[t] * tap[0][t]);
        outR[t] = (float) (0.45 * shape[t] * tap[1][t]);
    }
    for (int c = 0; c < 2; ++c)
    {
        float* const written = lines[c].get() + writeIndex;
        for (int t = 0; t < frames; ++t)
            written[t] = (float) (Maths::tanh (drive[c][t]) * 0.5);
    }

    writeIndex += frames;
    // Runs never cross the end of the line, so the index can only land exactly on it.
    if (writeIndex == lineSamples)
        writeIndex = 0;
    filled = std::min (filled + frames, lineSamples);
    return frames;
}

// The template is defined in this file, so both Maths variants are instantiated here.
template void LockEcho::process<kelvane::maths::Exact> (const float*, const float*, const float*, int, bool, bool, float*,
                                                        float*) noexcept;
template void LockEcho::process<kelvane::maths::Fast> (const float*, const float*, const float*, int, bool, bool, float*,
                                                       float*) noexcept;
