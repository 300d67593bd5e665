/*
 * A double-precision model of the Kelvane signal path, which the comparison test runs beside the
 * hosted plug-in sample by sample. The parameter table gives every parameter's id, name, kind,
 * range, skew, default and choice count. The engine's values are held by id. prepare() sizes the
 * lines and linear ramps for a sample rate; when it is called while locked at a new rate, it
 * stretches the loop and delay contents to that rate. process() applies the input gain and reads
 * the tempo, then handles each frame in turn: detector, smoothed values, loop and delay taps,
 * cross-feed and writes, ring modulation, the lock echo, width, a state-variable filter and the
 * bypass blend.
 */
#include "ReferenceEngine.h"

#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace reference
{
namespace
{
namespace ids = kelvane::ids;

constexpr double twoPi = 6.283185307179586;
// Lengthening a locked loop moves at most half a sample per frame.
constexpr float loopGrowthLimit = 0.5f;

bool finite (double x)
{
    return std::isfinite (x);
}

// Replaces NaN and ±infinity with zero. It is used on every sample written to a line and on every
// output sample, so one bad input sample cannot circulate in the feedback.
float finiteOrZero (float x)
{
    return std::isfinite (x) ? x : 0.0f;
}

float onOff (bool on)
{
    return on ? 1.0f : 0.0f;
}

// Bypass forces 0 dB, so a settled bypass ends at a gain of exactly 1. A non-finite value also
// gives 0 dB. Otherwise the value is clamped to −24..12 dB: −6 dB gives about 0.501, and 20 dB is
// clamped to 12 dB, about 3.98.
double inputGainFor (float inGainDb, bool bypassed)
{
    auto dB = bypassed ? 0.0f : inGainDb;
    dB = finite (dB) ? std::clamp (dB, -24.0f, 12.0f) : 0.0f;
    return std::pow (10.0, (double) dB / 20.0);
}
} // namespace

// The test pairs these rows with the hosted plug-in's parameters by name, so every name here must
// match the name the plug-in reports.
const std::vector<ParameterSpec>& parameterTable()
{
    using K = ParameterSpec::Kind;
    // Static, so the rows outlive every ShadowParameter that keeps a reference to one of them.
    static const std::vector<ParameterSpec> table {
        { ids::delayMs, "Delay Time", K::floating, 1, 4000, 0.1f, 0.4f, 375, 0 },
        { ids::feedback, "Feedback", K::floating, 0, 0.95f, 0.001f, 1, 0.4f, 0 },
        { ids::mix, "Mix", K::floating, 0, 1, 0.001f, 1, 0.5f, 0 },
        { ids::sync, "Tempo Sync", K::toggle, 0, 1, 1, 1, 1, 0 },
        { ids::division, "Division", K::choice, 0, 10, 1, 1, 5, 11 },
        { ids::lock, "Lock", K::toggle, 0, 1, 1, 1, 0, 0 },
        { ids::lockSat, "Lock Saturation", K::floating, 0, 1, 0.001f, 1, 0, 0 },
        { ids::lockRing, "Lock Ring Mod", K::floating, 0, 8000, 0.1f, 0.25f, 0, 0 },
        { ids::filterType, "Filter Type", K::choice, 0, 2, 1, 1, 0, 3 },
        { ids::filterHz, "Filter Freq", K::floating, 20, 20000, 0.1f, 0.25f, 20, 0 },
        { ids::filterRes, "Resonance", K::floating, 0, 1, 0.001f, 1, 0, 0 },
        { ids::pingPong, "Ping Pong", K::toggle, 0, 1, 1, 1, 0, 0 },
        { ids::width, "Width", K::floating, 0, 2, 0.001f, 1, 1, 0 },
        { ids::scDuck, "Duck", K::floating, 0, 1, 0.001f, 1, 0, 0 },
        { ids::scAttack, "Duck Attack", K::floating, 1, 100, 0.1f, 0.4f, 5, 0 },
        { ids::scRelease, "Duck Release", K::floating, 20, 1000, 1, 0.4f, 150, 0 },
        { ids::scSource, "Duck Source", K::choice, 0, 1, 1, 1, 0, 2 },
        { ids::outGain, "Output", K::floating, -18, 18, 0.1f, 1, 0, 0 },
        { ids::srcMute, "Mute Source", K::toggle, 0, 1, 1, 1, 0, 0 },
        { ids::bypass, "Bypass", K::toggle, 0, 1, 1, 1, 0, 0 },
        { ids::filterEnv, "Filter Envelope", K::floating, -4, 4, 0.01f, 1, 0, 0 },
        { ids::lockJitter, "Lock Jitter", K::toggle, 0, 1, 1, 1, 0, 0 },
        { ids::lockTimeOffset, "Locked Loop Time", K::floating, -25, 25, 0.01f, 1, 0, 0 },
        { ids::inGain, "Input Gain", K::floating, -24, 12, 0.1f, 1, 0, 0 },
    };
    return table;
}

//==============================================================================
void Ramp::setLength (double sampleRate, double seconds)
{
    // Length in whole frames: 0.15 s at 48 kHz gives 7200. The jump cancels any ramp in progress,
    // so after a rate change the ramp starts settled at its old target.
    length = (int) std::floor (seconds * sampleRate);
    jump (target);
}

void Ramp::jump (float value)
{
    current = target = value;
    countdown = 0;
}

void Ramp::setTarget (float value)
{
    // Calls with the same target every block are ignored, so they never restart a ramp that is
    // already running.
    if (juce::approximatelyEqual (value, target))
        return;
    if (length <= 0)
    {
        jump (value);
        return;
    }
    target = value;
    countdown = length;
    // The step is taken from the current value, so retargeting mid-ramp starts from wherever the
    // ramp is now. From 0 to 1 over 4 frames the step is 0.25.
    step = (target - current) / (float) countdown;
}

float Ramp::next()
{
    if (countdown == 0)
        return target;
    --countdown;
    // The last step lands on the target itself rather than on accumulated float sums. For a step
    // of 0.25 the values are 0.25, 0.5, 0.75, then exactly 1.
    current = countdown > 0 ? current + step : target;
    return current;
}

//==============================================================================
LockEchoModel::LockEchoModel()
{
    // The lines are allocated once here, and reset() never clears them, so later calls never
    // allocate.
    for (auto& line : lines)
        line.assign ((size_t) lineSamples, 0.0f);
    setRate (48000.0);
    reset();
}

void LockEchoModel::reset (bool jitter)
{
    writeIndex = filled = 0;
    damped[0] = damped[1] = 0.0;
    fade = 0.0;
    pan = 0.5;
    panPhase = 0.0;
    lfoPhase[0] = 0.0;
    lfoPhase[1] = 1.3;
    jitterMode = jitter;
}

void LockEchoModel::setRate (double rate)
{
    sampleRate = rate;
    // The one-pole smoothing coefficient for each tap is derived from the rate, so the smoothing
    // keeps the same corner frequency at any rate.
    damping = 1.0 - std::exp (-37699.11184307752 / rate);
}

std::pair<float, float> LockEchoModel::process (float inL, float inR, float loopLength, bool active, bool jitter)
{
    // A change of jitter mode only takes effect once the echo has fully faded out; the state is
    // then reset for the new mode.
    if (jitter != jitterMode && fade == 0.0)
        reset (jitter);

    // When the echo is neither rising nor fading, it resets once (filled != 0) and then returns
    // silence cheaply on every later frame.
    const bool rising = active && jitter == jitterMode;
    if (! rising && fade == 0.0)
    {
        if (filled != 0)
            reset();
        return { 0.0f, 0.0f };
    }

    constexpr double longest = lineSamples - 2;
    // Jitter mode echoes at three quarters of the loop: a 48000-sample loop gives 36000. The lower
    // and upper clamps keep both interpolation taps inside the line.
    const double d = std::clamp ((double) loopLength * (jitterMode ? 0.75 : 1.0), 1.0, longest);

    if (rising)
    {
        // The fade-in lasts 3 s in jitter mode. Otherwise it lasts twice the loop time, clamped to
        // 0.2–2 s: d = 24000 at 48 kHz gives 1 s, so fade rises by 1/48000 per frame.
        const double seconds = jitterMode ? 3.0 : std::clamp (2.0 * d / sampleRate, 0.2, 2.0);
        fade = std::min (1.0, fade + 1.0 / (sampleRate * seconds));
    }
    else
    {
        // The fade-out always takes 0.2 s.
        fade = std::max (0.0, fade - 1.0 / (sampleRate * 0.2));
    }

    // panPhase advances 1/d per frame, so pan flips between 0 and 1 once per loop length. Each
    // flip is slew-limited to a 30 ms glide.
    const double panTarget = panPhase < 1.0 ? 0.0 : 1.0;
    const double slew = 1.0 / (sampleRate * 0.03);
    pan += std::clamp (panTarget - pan, -slew, slew);
    panPhase += 1.0 / d;
    if (panPhase >= 2.0)
        panPhase -= 2.0;

    // The delay wobble is 1.5 % of the delay, capped by a time limit. In jitter mode at 48 kHz
    // with d = 36000, 540 samples is capped to 96.
    const double depth = std::min (0.015 * d, sampleRate * (jitterMode ? 0.002 : 0.0007));
    const double lfoHz[2] = { 0.073, 0.091 };

    double tap[2];
    for (int c = 0; c < 2; ++c)
    {
        const double mc = std::clamp (std::sin (lfoPhase[c]) * depth + d, 1.0, longest);
        lfoPhase[c] += lfoHz[c] * twoPi / sampleRate;
        if (lfoPhase[c] >= twoPi)
            lfoPhase[c] -= twoPi;

        // The read position is fractional, mc samples behind the write index, wrapped into the
        // line. i1 wraps to 0 at the end of the line.
        double pos = writeIndex - mc;
        if (pos < 0.0)
            pos += lineSamples;
        const int i0 = (int) pos;
        const int i1 = i0 == lineSamples - 1 ? 0 : i0 + 1;
        const double s0 = lines[c][(size_t) i0], s1 = lines[c][(size_t) i1];
        // reset() leaves old samples in the lines. A tap stays silent until at least ceil(mc) new
        // samples have been written, so those stale samples are never heard.
        tap[c] = filled >= (int) std::ceil (mc) ? s0 + (s1 - s0) * (pos - i0) : 0.0;

        // Any non-finite tap or smoother state resets the echo and silences this frame.
        damped[c] += (tap[c] - damped[c]) * damping;
        if (! finite (tap[c]) || ! finite (damped[c]))
        {
            reset();
            return { 0.0f, 0.0f };
        }
    }

    // Smoothstep of fade (3f² − 2f³): a fade of 0.5 gives 0.5, and the curve starts and ends flat.
    const double shape = (3.0 - 2.0 * fade) * fade * fade;
    const double g = 0.18 * shape;
    const double k = 0.72 * pan;
    const double left = finite (inL) ? inL : 0.0;
    const double right = finite (inR) ? inR : 0.0;
    // Each line takes its own input, weighted by pan, plus 0.8 of the other channel's damped tap,
    // so the echoes bounce across channels. tanh(·×2)×0.5 keeps every written sample within ±0.5.
    lines[0][(size_t) writeIndex] = (float) (std::tanh (((1.0 - k) * g * left + 0.8 * damped[1]) * 2.0) * 0.5);
    lines[1][(size_t) writeIndex] = (float) (std::tanh (((k + 0.28) * g * right + 0.8 * damped[0]) * 2.0) * 0.5);

    writeIndex = writeIndex == lineSamples - 1 ? 0 : writeIndex + 1;
    filled = std::min (filled + 1, lineSamples);
    return { (float) (0.45 * shape * tap[0]), (float) (0.45 * shape * tap[1]) };
}

//==============================================================================
Engine::Engine()
{
    // Every parameter starts at its table default, and the lines get their full allocation once,
    // so prepare() only clears or rewrites them.
    for (const auto& p : parameterTable())
        values[p.id] = p.defaultValue;
    for (int c = 0; c < 2; ++c)
    {
        loopLine[c].assign ((size_t) allocatedSamples, 0.0f);
        delayLine[c].assign ((size_t) allocatedSamples, 0.0f);
    }
}

// values.at throws for an id that is not in the table. A stored NaN, which the test does send,
// reads as the table default.
float Engine::value (const char* id) const
{
    const auto v = values.at (id);
    if (finite (v))
        return v;
    for (const auto& p : parameterTable())
        if (std::string (p.id) == id)
            return p.defaultValue;
    return 0.0f;
}

float Engine::delayTimeMs() const
{
    // With sync off, the millisecond parameter is used as it stands.
    if (! on (ids::sync))
        return value (ids::delayMs);

    static constexpr float quarterNotes[] = { 0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f, 0.75f,
                                              1.0f,  4.0f / 3.0f, 1.5f,   2.0f, 4.0f };
    const auto index = std::clamp ((int) value (ids::division), 0, 10);
    // Division indexes quarter-note counts. The default index 5 (0.75) at 120 bpm gives 0.75 × 500
    // = 375 ms. The result is clamped to 1–4000 ms: index 10 at 20 bpm would give 12000 ms and is
    // capped.
    const double ms = quarterNotes[index] * 60000.0 / bpm;
    return ms < 1.0 ? 1.0f : (float) std::min (4000.0, ms);
}

float Engine::lockedLoopTimeMs() const
{
    // The offset is a percentage: 375 ms with +10 gives 412.5 ms, clamped to 1–4000 ms.
    const float t = delayTimeMs() * (value (ids::lockTimeOffset) * 0.01f + 1.0f);
    return t < 1.0f ? 1.0f : std::min (4000.0f, t);
}

float Engine::delayTarget (bool lockOn) const
{
    // Milliseconds to samples (375 ms at 48 kHz is 18000), kept two short of the buffer so the
    // interpolating read never passes the write position.
    auto d = (float) (delayTimeMs() * currentSampleRate / 1000.0);
    d = d < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), d);
    // While locked the delay is a whole number of samples.
    return lockOn ? std::round (d) : d;
}

float Engine::loopTarget (bool lockOn) const
{
    // Unlocked, the loop line follows the delay length unrounded.
    if (! lockOn)
        return delayTarget (false);
    auto s = (float) (lockedLoopTimeMs() * currentSampleRate / 1000.0);
    s = s < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), s);
    return std::round (s);
}

//==============================================================================
void Engine::prepare (double sampleRate)
{
    // The input gain ramps over 20 ms, at least one frame, and starts settled at its target.
    inputGain.rampLength = std::max (1, (int) (sampleRate * 0.02));
    inputGain.current = inputGain.target = inputGainFor (value (ids::inGain), on (ids::bypass));
    inputGain.step = 0.0;
    inputGain.countdown = 0;

    // The old loop and delay lengths are clamped against the old buffer before bufferLength
    // changes. rateChanged needs an earlier buffer (length > 2), so the first prepare never
    // resamples.
    const bool lockOn = on (ids::lock);
    const int oldLength = bufferLength;
    const auto clampOld = [&] (float v) { return std::clamp ((int) std::round (v), 1, std::max (1, oldLength - 2)); };
    const int oldLoop = clampOld (effectiveLoop);
    const int oldDelay = clampOld (delaySamples.current);
    const bool rateChanged = sampleRate != currentSampleRate && oldLength > 2;
    // Four seconds plus two guard samples, capped by the allocation: 48 kHz gives 192002.
    const int newLength = std::min (allocatedSamples, (int) std::ceil (sampleRate * 4000.0 / 1000.0) + 2);

    // Unlocked, both lines are cleared. Locked at a new rate, their contents are stretched. Locked
    // at the same rate, they are kept as they are.
    if (! lockOn)
    {
        for (int c = 0; c < 2; ++c)
        {
            std::fill (loopLine[c].begin(), loopLine[c].end(), 0.0f);
            std::fill (delayLine[c].begin(), delayLine[c].end(), 0.0f);
        }
        writePosition = 0;
    }
    else if (rateChanged)
    {
        resample (sampleRate, oldLength, newLength, oldLoop, oldDelay);
    }

    currentSampleRate = sampleRate;
    bufferLength = newLength;
    // Keeps the kept write position inside a shorter buffer.
    writePosition %= newLength;

    const std::pair<Ramp*, double> ramps[] = {
        { &delaySamples, 0.15 }, { &feedbackGain, 0.03 }, { &dryGain, 0.03 },    { &wetGain, 0.03 },
        { &lockMix, 0.04 },      { &loopSamples, 0.15 },  { &satAmount, 0.03 },  { &ringHz, 0.05 },
        { &ringOn, 0.03 },       { &bypassMix, 0.05 },    { &pingPongMix, 0.02 }, { &widthAmount, 0.03 },
        { &envOctaves, 0.03 },   { &cutoffHz, 0.05 },     { &resonance, 0.05 },  { &hpWeight, 0.05 },
        { &lpWeight, 0.05 },     { &notchWeight, 0.05 },  { &duckDepth, 0.03 },  { &sourceGain, 0.02 },
        { &outputGain, 0.03 },
    };
    for (auto [ramp, seconds] : ramps)
        ramp->setLength (sampleRate, seconds);

    // The echo keeps its state only across a locked prepare at an unchanged rate.
    const double echoRate = std::max (sampleRate, 1.0);
    if (! (lockOn && echoRate == echo.rate()))
        echo.reset();
    echo.setRate (echoRate);

    // The detector, ring phase and filter states always restart from zero.
    detectorEnvelope = 0.0;
    ringPhase = 0.0;
    for (int c = 0; c < 2; ++c)
        svfIc1[c] = svfIc2[c] = 0.0f;

    const float mix = value (ids::mix);
    const float ring = value (ids::lockRing);
    const int type = (int) value (ids::filterType);
    // Every smoother jumps straight to its parameter's value, so audio starts settled rather than
    // ramping from a stale value.
    feedbackGain.jump (value (ids::feedback));
    dryGain.jump (std::cos (mix * 1.5707964f));
    wetGain.jump (std::sin (mix * 1.5707964f));
    lockMix.jump (onOff (lockOn));
    satAmount.jump (value (ids::lockSat));
    ringHz.jump (ring);
    ringOn.jump (onOff (ring > 0.5f));
    bypassMix.jump (onOff (on (ids::bypass)));
    pingPongMix.jump (onOff (on (ids::pingPong)));
    widthAmount.jump (value (ids::width));
    envOctaves.jump (value (ids::filterEnv));
    cutoffHz.jump (value (ids::filterHz));
    resonance.jump (value (ids::filterRes));
    hpWeight.jump (onOff (type == 0));
    lpWeight.jump (onOff (type == 1));
    notchWeight.jump (onOff (type == 2));
    duckDepth.jump (value (ids::scDuck));
    sourceGain.jump (on (ids::srcMute) ? 0.0f : 1.0f);
    outputGain.jump (std::pow (10.0f, 0.05f * value (ids::outGain)));
    wasLocked = lockOn;

    // The delay starts at its target. The loop starts at the delay length, except when locked: at
    // a new rate it is recomputed from the locked loop time, and at the same rate the old loop
    // length is kept.
    const float startDelay = delayTarget (lockOn);
    delaySamples.jump (startDelay);

    const bool keepLoop = lockOn && ! rateChanged && oldLength > 2;
    float startLoop = startDelay;
    if (lockOn && rateChanged)
        startLoop = (float) std::round (lockedLoopTimeMs() * sampleRate / 1000.0);
    else if (keepLoop)
        startLoop = (float) oldLoop;
    startLoop = std::clamp (startLoop, 1.0f, (float) (newLength - 2));
    loopSamples.jump (startLoop);
    effectiveLoop = startLoop;
    // Only a kept loop keeps its captured limit; every other case captures the starting length
    // afresh.
    if (! keepLoop)
        capturedLoopSamples = startLoop;
}

// Rebuilds locked contents at a new rate. It takes the newest oldLoop and oldDelay samples of each
// line, clears the lines, and stretches each copy to its new count. The copies end at index
// newLength − 1, which is just behind write position 0.
void Engine::resample (double sampleRate, int oldLength, int newLength, int oldLoop, int oldDelay)
{
    const auto newCount = [&] (float ms)
    { return std::clamp ((int) std::round (ms * sampleRate / 1000.0), 1, newLength - 2); };
    const int newLoop = newCount (lockedLoopTimeMs());
    const int newDelay = newCount (delayTimeMs());

    // Returns the n most recent samples, oldest first, wrapping backwards from writePosition.
    const auto newest = [&] (const std::vector<float>& line, int n)
    {
        std::vector<float> copy ((size_t) n);
        for (int k = 0; k < n; ++k)
            copy[(size_t) k] = line[(size_t) ((writePosition - n + k + oldLength) % oldLength)];
        return copy;
    };
    const auto stretch = [&] (std::vector<float>& line, const std::vector<float>& copy, int n)
    {
        const int old = (int) copy.size();
        for (int k = 0; k < n; ++k)
        {
            // Linear stretch: 48000 old samples to 96000 new ones reads the copy at k/2. The
            // neighbour index wraps, so the last sample interpolates toward the first, as a loop
            // does.
            const double p = (double) k * old / n;
            const int i = (int) p;
            const double a = copy[(size_t) i], b = copy[(size_t) ((i + 1) % old)];
            line[(size_t) (newLength - n + k)] = (float) (a + (b - a) * (p - i));
        }
    };

    std::vector<float> loops[2], delays[2];
    for (int c = 0; c < 2; ++c)
    {
        loops[c] = newest (loopLine[c], oldLoop);
        delays[c] = newest (delayLine[c], oldDelay);
        std::fill (loopLine[c].begin(), loopLine[c].end(), 0.0f);
        std::fill (delayLine[c].begin(), delayLine[c].end(), 0.0f);
    }
    writePosition = 0;
    for (int c = 0; c < 2; ++c)
    {
        stretch (loopLine[c], loops[c], newLoop);
        stretch (delayLine[c], delays[c], newDelay);
    }
}

//==============================================================================
void Engine::applyInputGain (float* const* main, int channels, int numSamples)
{
    auto& g = inputGain;
    const double target = inputGainFor (value (ids::inGain), on (ids::bypass));
    // A changed target restarts the 20 ms ramp from the current gain.
    if (target != g.target)
    {
        g.target = target;
        g.countdown = g.rampLength;
        g.step = (g.target - g.current) / g.rampLength;
    }
    // At a settled unity gain the samples are not touched, so a settled bypass passes the input
    // bit for bit.
    if (g.countdown == 0 && g.current == 1.0)
        return;

    for (int t = 0; t < numSamples; ++t)
    {
        if (g.countdown > 0)
        {
            --g.countdown;
            g.current = g.countdown == 0 ? g.target : g.current + g.step;
        }
        for (int c = 0; c < channels; ++c)
            main[c][t] *= (float) g.current;
    }
}

// Reads distance samples behind the write position, in float arithmetic, and interpolates
// linearly. Non-finite stored samples read as zero. With write 10, distance 12.25 and length 100,
// pos is 97.75, three quarters of the way from sample 97 to sample 98.
double Engine::read (const std::vector<float>& line, float distance) const
{
    float pos = (float) writePosition - distance;
    if (pos < 0.0f)
        pos += (float) bufferLength;
    if (pos >= (float) bufferLength) // rounded up from just below zero
        pos -= (float) bufferLength;
    const int i0 = (int) pos;
    const int i1 = i0 + 1 == bufferLength ? 0 : i0 + 1;
    const float frac = pos - (float) i0;
    const double s0 = finiteOrZero (line[(size_t) i0]);
    const double s1 = finiteOrZero (line[(size_t) i1]);
    return s0 + (s1 - s0) * frac;
}

void Engine::process (float* const* main, int channels, const float* const* sidechain, int sidechainChannels,
                      int numSamples, const HostPosition& host)
{
    const juce::ScopedNoDenormals noDenormals;
    // Only the first two main channels are processed. With one channel, x uses channel 0 for both
    // sides.
    const int n = std::min (channels, 2);
    const int N = numSamples;

    applyInputGain (main, n, N);
    for (int c = 0; c < n; ++c)
        for (int t = 0; t < N; ++t)
            main[c][t] = finiteOrZero (main[c][t]);

    // Tempo and transport
    bool nowPlaying = true;
    // A missing, non-finite or non-positive tempo keeps the last bpm. Without host information the
    // transport counts as playing.
    if (host.available)
    {
        if (host.bpm.has_value() && finite (*host.bpm) && *host.bpm > 0.0)
            bpm = *host.bpm;
        nowPlaying = host.playing;
    }
    playing = nowPlaying;

    const bool lockOn = on (ids::lock);
    const bool pingOn = on (ids::pingPong);
    const bool jitterOn = on (ids::lockJitter);

    lockMix.setTarget (onOff (lockOn));
    feedbackGain.setTarget (value (ids::feedback));

    // Lock edge
    if (lockOn && ! wasLocked)
    {
        // On engaging the lock, the delay is rounded and both delay and loop jump to that whole
        // length. That length becomes the captured limit and the effective loop. Whether ping-pong
        // was on is remembered.
        const float c = std::round (delaySamples.current);
        delaySamples.jump (c);
        loopSamples.jump (c);
        capturedLoopSamples = c;
        effectiveLoop = c;
        capturedPingPong = pingOn;
    }
    wasLocked = lockOn;

    const float ring = value (ids::lockRing);
    satAmount.setTarget (value (ids::lockSat));
    ringHz.setTarget (ring);
    ringOn.setTarget (onOff (ring > 0.5f));
    bypassMix.setTarget (onOff (on (ids::bypass)));
    pingPongMix.setTarget (onOff (pingOn));
    widthAmount.setTarget (value (ids::width));
    duckDepth.setTarget (value (ids::scDuck));
    sourceGain.setTarget (on (ids::srcMute) ? 0.0f : 1.0f);
    outputGain.setTarget (std::pow (10.0f, 0.05f * value (ids::outGain)));

    // Detector coefficients and sources
    const double attack = std::exp (-1.0 / (value (ids::scAttack) * currentSampleRate / 1000.0));
    // Per-sample coefficients from milliseconds: 5 ms attack at 48 kHz spans 240 samples, giving
    // exp(−1/240), about 0.9958.
    const double release = std::exp (-1.0 / (value (ids::scRelease) * currentSampleRate / 1000.0));
    const bool useSidechain = on (ids::scSource);
    // If the sidechain is chosen but has no channels, the detector hears silence, not the main
    // input. A mono sidechain feeds both sides.
    const bool sidechainAvailable = useSidechain && sidechainChannels >= 1;
    const float* sideL = sidechainAvailable ? sidechain[0] : nullptr;
    const float* sideR = sidechainAvailable ? sidechain[sidechainChannels > 1 ? 1 : 0] : nullptr;

    const int type = (int) value (ids::filterType);
    envOctaves.setTarget (value (ids::filterEnv));
    cutoffHz.setTarget (value (ids::filterHz));
    resonance.setTarget (value (ids::filterRes));
    hpWeight.setTarget (onOff (type == 0));
    lpWeight.setTarget (onOff (type == 1));
    notchWeight.setTarget (onOff (type == 2));

    const float mix = value (ids::mix);
    dryGain.setTarget (std::cos (mix * 1.5707964f));
    wetGain.setTarget (std::sin (mix * 1.5707964f));

    delaySamples.setTarget (delayTarget (lockOn));
    loopSamples.setTarget (loopTarget (lockOn));

    // A detector left non-finite by earlier input restarts from zero.
    if (! finite (detectorEnvelope))
        detectorEnvelope = 0.0;

    for (int t = 0; t < N; ++t)
    {
        const double x[2] = { main[0][t], main[n - 1][t] };

        // Detector
        double in;
        if (sidechainAvailable)
            in = (std::abs ((double) finiteOrZero (sideL[t])) + std::abs ((double) finiteOrZero (sideR[t]))) * 0.5;
        else if (useSidechain)
            in = 0.0;
        else
            in = (std::abs (x[0]) + std::abs (x[1])) * 0.5;
        // The envelope follows rises with the attack coefficient and falls with the release
        // coefficient.
        detectorEnvelope = in + (detectorEnvelope - in) * (in > detectorEnvelope ? attack : release);
        // Scaled by 3 and capped at 1: an envelope of 0.2 gives 0.6, and anything from 1/3 up
        // gives full strength.
        const float det = std::min ((float) detectorEnvelope * 3.0f, 1.0f);

        // This frame's smoothed values
        const double fb = feedbackGain.next();
        const double m = lockMix.next();
        const double p = pingPongMix.next();
        const float d = delaySamples.next();
        float L = loopSamples.next();
        if (lockOn)
        {
            // Locked, the loop can shorten at once. It can grow only by 0.5 sample per frame, and
            // never past the captured limit, which itself grows one per frame up to bufferLength −
            // 2. Going from 18000 to 19000 samples takes 2000 frames.
            L = std::min ({ capturedLoopSamples, L, effectiveLoop + loopGrowthLimit });
            capturedLoopSamples = std::min (capturedLoopSamples + 1.0f, (float) (bufferLength - 2));
        }
        effectiveLoop = L;
        const double source = sourceGain.next();
        const double dry = dryGain.next();
        const double wetG = wetGain.next();
        const double width = widthAmount.next();
        const double sat = satAmount.next();
        const double ringFrequency = ringHz.next();
        // Ring modulation only applies as far as the lock is engaged.
        const double ringAmount = ringOn.next() * m;
        const float b = bypassMix.next();
        const double duck = duckDepth.next();
        const double out = outputGain.next();

        // Taps, cross-feed and feed
        double loopTap[2], delayTap[2], loopFb[2], delayFb[2], feed[2];
        for (int c = 0; c < n; ++c)
        {
            loopTap[c] = read (loopLine[c], L);
            delayTap[c] = read (delayLine[c], d);
        }
        if (n == 2)
        {
            // Cross-feed of the loop taps. It equals the ping-pong mix, but the lock removes it
            // unless ping-pong was on when the lock engaged.
            const double q = p - m * p * (capturedPingPong ? 0.0 : 1.0);
            loopFb[0] = loopTap[0] + (loopTap[1] - loopTap[0]) * q;
            loopFb[1] = loopTap[1] + (loopTap[0] - loopTap[1]) * q;
            delayFb[0] = delayTap[0] + (delayTap[1] - delayTap[0]) * p;
            delayFb[1] = delayTap[1] + (delayTap[0] - delayTap[1]) * p;
            const double inL = source * x[0], inR = source * x[1];
            // Ping-pong moves the summed input into the left feed and takes it out of the right;
            // at p = 1 the right line gets no input.
            feed[0] = inL + ((inL + inR) * 0.70710677f - inL) * p;
            feed[1] = inR - inR * p;
        }
        else
        {
            loopFb[0] = loopTap[0];
            delayFb[0] = delayTap[0];
            feed[0] = source * x[0];
        }

        // Writes
        const double e = fb + (1.0 - fb) * m;
        for (int c = 0; c < n; ++c)
        {
            delayLine[c][(size_t) writePosition] = finiteOrZero ((float) (feed[c] + fb * delayFb[c]));
            // Loop feedback e rises from fb to 1 as the lock engages: fb 0.4 at m 0.5 gives 0.7.
            // Fully locked, the loop recirculates without decay.
            double r = e * loopFb[c];
            if (sat * m > 0.0)
            {
                const double drive = sat * 9.0 + 1.0;
                // Blends toward tanh(r·drive)/drive, with drive from 1 to 10, as far as saturation
                // and lock allow.
                r = r + (std::tanh (r * drive) / drive - r) * (sat * m);
            }
            // New input enters the loop line only as (1 − m), so a fully locked loop is frozen.
            loopLine[c][(size_t) writePosition] = finiteOrZero ((float) (feed[c] * (1.0 - m) + r));
        }

        // Ring modulation and the lock echo
        const double s = (float) std::sin (ringPhase);
        // The sine is rounded to float like the plug-in's, and the phase wraps once it passes 2π.
        ringPhase += ringFrequency * twoPi / currentSampleRate;
        if (ringPhase > twoPi)
            ringPhase -= twoPi;
        double loopOut[2];
        for (int c = 0; c < n; ++c)
        {
            const double ringed = loopTap[c] * 1.4142135f * s * 0.85f + loopTap[c] * 0.15f;
            loopOut[c] = loopTap[c] + (ringed - loopTap[c]) * ringAmount;
        }
        // The echo runs while locked with jitter on, or in stereo when ping-pong is on now but was
        // off when the lock engaged.
        const bool active = lockOn && (jitterOn || (pingOn && ! capturedPingPong && n == 2));
        auto [oL, oR] = echo.process ((float) loopOut[0], (float) loopOut[n - 1], L, active, jitterOn);
        // Mono hears the average of the two echo channels.
        if (n == 1)
            oL = (oL + oR) * 0.5f;
        const float o[2] = { oL, oR };
        for (int c = 0; c < n; ++c)
            if (o[c] != 0.0f)
                loopOut[c] += o[c] * m;

        // Wet signal and width
        double wet[2];
        // Unlocked, the wet signal is the loop tap alone. Locked, it is the ducked loop plus the
        // delay tap, scaled down. With duck 1, det 1 and m 1 the loop drops out entirely.
        for (int c = 0; c < n; ++c)
            wet[c] = ((1.0 - duck * det * m) * loopOut[c] + m * delayTap[c]) * (1.0 - 0.29289323f * m);
        if (n == 2)
        {
            // Mid/side width: 0 collapses to mono, 1 leaves the signal unchanged, 2 doubles the
            // side.
            const double mid = (wet[0] + wet[1]) * 0.5, side = (wet[0] - wet[1]) * 0.5 * width;
            wet[0] = mid + side;
            wet[1] = mid - side;
        }

        // Filter coefficients
        const float fs = (float) currentSampleRate;
        // The cutoff stays below 0.49 of the rate.
        const float nyquistLimit = fs * 0.49f;
        const float fc = std::min (nyquistLimit, cutoffHz.next());
        const float octaves = envOctaves.next();
        float fm = fc;
        if (octaves != 0.0f && det != 0.0f)
        {
            // The envelope moves the cutoff by det × octaves octaves: 1000 Hz with det 1 and 2
            // octaves gives 4000 Hz. The result is clamped to 20 Hz up to min(0.49 fs, 20 kHz).
            const double moved = std::exp2 ((double) det * octaves) * fc;
            const double upper = std::min (nyquistLimit, 20000.0f);
            fm = (float) (moved < 20.0 ? 20.0 : moved > upper ? upper : moved);
        }
        const double r = resonance.next();
        const double hp = hpWeight.next(), lp = lpWeight.next(), notchW = notchWeight.next();
        const double g = std::tan (3.1415927f * fm / fs);
        // A running minimum over the engine's life; the test divides its filter tolerance by it.
        smallestFilterG = std::min (smallestFilterG, g);
        // Resonance 0 gives k ≈ 1.414; resonance 1 gives k ≈ 0.1, a sharper peak.
        const double k = 1.0 / (r * 9.3f * r + 0.707f);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;

        // A trapezoidal state-variable filter per channel. High, low and notch outputs are blended
        // by the smoothed type weights, so changing type crossfades over 50 ms.
        for (int c = 0; c < n; ++c)
        {
            const double v = wetG * wet[c] + x[c] * source * dry;
            const double ve = v - svfIc2[c];
            const double bp = a1 * svfIc1[c] + a2 * ve;
            const double low = svfIc2[c] + a2 * svfIc1[c] + a3 * ve;
            svfIc1[c] = (float) (2.0 * bp - svfIc1[c]);
            svfIc2[c] = (float) (2.0 * low - svfIc2[c]);
            const double notch = v - k * bp;
            const double high = notch - low;
            const double y = (high * hp + low * lp + notch * notchW) * out;
            // Non-finite results clear both filter states, so the next frame starts fresh.
            if (! finite (y) || ! finite (svfIc1[c]) || ! finite (svfIc2[c]))
                svfIc1[c] = svfIc2[c] = 0.0f;
            // Fully bypassed, the input is passed exactly, with no blend arithmetic to round it.
            const double result = b == 1.0f ? x[c] : y + (x[c] - y) * b;
            main[c][t] = finiteOrZero ((float) result);
        }

        // Advances once per frame, after every read and write, for both lines together.
        if (++writePosition == bufferLength)
            writePosition = 0;
    }
}
} // namespace reference
