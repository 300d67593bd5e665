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
    constexpr auto bytes = ((sizeof (float) * lineSamples + 31) / 32) * 32;
    auto* memory = static_cast<float*> (std::aligned_alloc (32, bytes));
    if (memory == nullptr)
        throw std::bad_alloc();

    std::memset (memory, 0, bytes);
    return Line (memory);
}

LockEcho::LockEcho()
    : lines { allocateLine(), allocateLine() }
{
    setSampleRate (sampleRate);
    reset();
}

void LockEcho::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    damping = 1.0 - std::exp (-sixKilohertzRadians / rate);
    steps.jitterFadeIn = 1.0 / (sampleRate * 3.0);
    steps.fadeOut = 1.0 / (sampleRate * 0.2);
    steps.pan = 1.0 / (sampleRate * 0.03);
    for (int c = 0; c < 2; ++c)
        steps.lfo[c] = lfoHz[c] * twoPi / sampleRate;
    stepsForDelay = -1.0;
}

// Steps that depend on the echo's delay, worked out again only when it moves.
void LockEcho::followDelay (double d) noexcept
{
    if (d == stepsForDelay)
        return;
    stepsForDelay = d;
    steps.panPhase = 1.0 / d;
    steps.pingPongFadeIn = 1.0 / (sampleRate * std::clamp (2.0 * d / sampleRate, 0.2, 2.0));
}

void LockEcho::reset (bool adoptJitterMode) noexcept
{
    writeIndex = 0;
    filled = 0;
    damped[0] = damped[1] = 0.0;
    fade = 0.0;
    pan = 0.5;
    panPhase = 0.0;
    lfoPhase[0] = 0.0;
    lfoPhase[1] = 1.3;
    jitterMode = adoptJitterMode;
}

template <typename Maths>
std::pair<float, float> LockEcho::processSounding (float inL, float inR, float loopLength, bool active, bool jitter) noexcept
{
    if (jitter != jitterMode && fade == 0.0)
        reset (jitter);

    const bool rising = active && jitter == jitterMode;
    if (! rising && fade == 0.0)
    {
        if (filled != 0)
            reset();
        return { 0.0f, 0.0f };
    }

    const double d = std::clamp ((double) loopLength * (jitterMode ? 0.75 : 1.0), 1.0, maxDelaySamples);

    followDelay (d);
    if (rising)
        fade = std::min (1.0, fade + (jitterMode ? steps.jitterFadeIn : steps.pingPongFadeIn));
    else
        fade = std::max (0.0, fade - steps.fadeOut);

    const double panTarget = panPhase < 1.0 ? 0.0 : 1.0;
    pan += std::clamp (panTarget - pan, -steps.pan, steps.pan);
    panPhase += steps.panPhase;
    if (panPhase >= 2.0)
        panPhase -= 2.0;

    const double depth = std::min (0.015 * d, sampleRate * (jitterMode ? 0.002 : 0.0007));

    double tap[2];
    for (int c = 0; c < 2; ++c)
    {
        const double mc = std::clamp (Maths::sin (lfoPhase[c]) * depth + d, 1.0, maxDelaySamples);
        lfoPhase[c] += steps.lfo[c];
        if (lfoPhase[c] >= twoPi)
            lfoPhase[c] -= twoPi;

        double pos = (double) writeIndex - mc;
        if (pos < 0.0)
            pos += lineSamples;
        const int i0 = (int) pos;
        const int i1 = i0 == lineSamples - 1 ? 0 : i0 + 1;
        const double s0 = lines[c][(size_t) i0];
        // filled is whole, so this is filled >= ceil (mc)
        tap[c] = (double) filled >= mc ? s0 + ((double) lines[c][(size_t) i1] - s0) * (pos - i0) : 0.0;

        damped[c] += (tap[c] - damped[c]) * damping;
        if (! std::isfinite (tap[c]) || ! std::isfinite (damped[c]))
        {
            reset();
            return { 0.0f, 0.0f };
        }
    }

    const double shape = (3.0 - 2.0 * fade) * fade * fade;
    const double g = 0.18 * shape;
    const double k = 0.72 * pan;
    const double left = finiteOrZero (inL);
    const double right = finiteOrZero (inR);

    lines[0][(size_t) writeIndex] = (float) (Maths::tanh (((1.0 - k) * g * left + 0.8 * damped[1]) * 2.0) * 0.5);
    lines[1][(size_t) writeIndex] = (float) (Maths::tanh (((k + 0.28) * g * right + 0.8 * damped[0]) * 2.0) * 0.5);

    writeIndex = writeIndex == lineSamples - 1 ? 0 : writeIndex + 1;
    filled = std::min (filled + 1, lineSamples);

    return { (float) (0.45 * shape * tap[0]), (float) (0.45 * shape * tap[1]) };
}

template std::pair<float, float> LockEcho::processSounding<kelvane::maths::Exact> (float, float, float, bool, bool) noexcept;
template std::pair<float, float> LockEcho::processSounding<kelvane::maths::Fast> (float, float, float, bool, bool) noexcept;
