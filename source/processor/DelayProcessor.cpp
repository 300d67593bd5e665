/*
 * Implements a JUCE audio processor for a stereo delay whose lock mode keeps a loop line
 * repeating, with sidechain ducking, a filter with an envelope, ring modulation, saturation and an
 * echo on the loop. prepareToPlay must run first: it sizes the used part of two fixed-size lines,
 * seeds the smoothers and keeps, clears or resamples the lines, and processBlock does nothing
 * until it has. Each block applies input gain, reads the host tempo, catches the lock switching
 * on, retargets the smoothers, then runs either a steady path or a per-frame path chosen at
 * compile time by channel count, settledness and maths. The write position, filter integrators,
 * detector envelope and ring phase carry from block to block. Peaks, cutoff and loop snapshots go
 * to the editor through atomics and a slot exchange.
 */
#include "processor/DelayProcessor.h"

#include "editor/DelayEditor.h"
#include "presets/XmlText.h"
#include "processor/ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
using kelvane::frame::finiteOrZero;
// Quarter turn, used for the equal-power mix: dry follows cos and wet follows sin of mix times
// this.
constexpr float halfPi = 1.5707964f;

// How far a locked loop may lengthen per frame. Lengthening by a whole sample
// per frame would hold the read position on one sample, which the loop would
// then record over itself as a stretch of silence; at half a sample the loop
// plays on at half speed while it grows, an octave down, like a tape slowing.
constexpr float maxLoopGrowth = 0.5f;

// Turns a switch into the 0 or 1 target that a smoother then fades towards.
float onOff (bool on) noexcept
{
    return on ? 1.0f : 0.0f;
}

// The upper bound is held at 1 or more so that std::clamp keeps lo <= hi even before the lines are
// sized; for example 250.6 with upper 100 gives 100, and 0.3 gives 1.
int roundedAndClamped (float value, int upper)
{
    return std::clamp ((int) std::round (value), 1, std::max (1, upper));
}

// Copies the newest `count` samples of a line, oldest first.
std::vector<float> newestSamples (const float* line, int writePosition, int length, int count)
{
    // Adding `length` keeps the index non-negative as long as count <= length; with writePosition
    // 3, count 5 and length 10 the reads are 8, 9, 0, 1, 2.
    std::vector<float> copy ((size_t) count);
    for (int k = 0; k < count; ++k)
        copy[(size_t) k] = line[(writePosition - count + k + length) % length];
    return copy;
}

// Writes material back stretched to `newCount` samples so that it ends at the
// last sample of the line, just behind write position 0.
void writeStretched (float* line, int length, const std::vector<float>& copy, int newCount)
{
    // Needs a non-empty copy and newCount no larger than the line.
    const auto oldCount = (int) copy.size();
    for (int k = 0; k < newCount; ++k)
    {
        // Maps each new sample back onto the old material and interpolates linearly; the last
        // point blends into copy[0], so a loop wraps onto its own start. With oldCount 4 and
        // newCount 8, k = 7 gives p = 3.5, mixing copy[3] and copy[0] equally.
        const auto p = (double) k * oldCount / newCount;
        const auto i = (int) p;
        const auto a = copy[(size_t) i];
        const auto b = copy[(size_t) ((i + 1) % oldCount)];
        line[length - newCount + k] = (float) (a + (b - a) * (p - i));
    }
}

// Bypass forces unity gain; non-finite dB fall back to 0 dB, and the range is held to -24..+12 dB,
// so -6 dB gives about 0.501.
double inputGainFor (float inGainDb, bool bypassed)
{
    auto dB = bypassed ? 0.0f : inGainDb;
    dB = std::isfinite (dB) ? std::clamp (dB, -24.0f, 12.0f) : 0.0f;
    return std::pow (10.0, (double) dB / 20.0);
}

// Only ever raises the stored peak, giving a running maximum until something else stores a lower
// value.
void raisePeak (std::atomic<float>& peak, float magnitude) noexcept
{
    if (magnitude > peak.load (std::memory_order_relaxed))
        peak.store (magnitude, std::memory_order_relaxed);
}
} // namespace

// Main input and output are stereo and enabled; the stereo sidechain bus starts disabled.
DelayProcessor::DelayProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      presetState (*this, &undoManager, kelvane::stateType, createParameterLayout())
{
    // Fails to compile if Smoothers gains a LinearSmoother that all() does not list, since only
    // then do the sizes agree.
    static_assert (sizeof (Smoothers) == std::tuple_size_v<decltype (Smoothers::all (smoothers))> * sizeof (LinearSmoother),
                   "a smoother is missing from Smoothers::all");

    // Pairs each parameter's raw value with its default in real units; the parameter must exist,
    // since it is dereferenced.
    const auto value = [this] (const char* id)
    {
        const auto* parameter = presetState.getParameter (id);
        return EngineParameter { presetState.getRawParameterValue (id),
                                 parameter->convertFrom0to1 (parameter->getDefaultValue()) };
    };
    namespace ids = kelvane::ids;

    inGainValue = value (ids::inGain);
    // Aggregate order: these must follow the field order of params.
    params = { value (ids::delayMs), value (ids::feedback), value (ids::mix), value (ids::sync),
               value (ids::division), value (ids::lock), value (ids::lockSat), value (ids::lockRing),
               value (ids::lockJitter), value (ids::lockTimeOffset), value (ids::pingPong), value (ids::width),
               value (ids::srcMute), value (ids::outGain), value (ids::scDuck), value (ids::scAttack),
               value (ids::scRelease), value (ids::scSource), value (ids::filterEnv), value (ids::filterHz),
               value (ids::filterRes), value (ids::filterType), value (ids::bypass) };

    // Allocated once at the largest size, so prepareToPlay only changes bufferLength, the part in
    // use, and never reallocates.
    loopLine.setSize (2, maxLineSamples);
    delayLine.setSize (2, maxLineSamples);
    loopLine.clear();
    delayLine.clear();
}

DelayProcessor::~DelayProcessor() = default;

const juce::String DelayProcessor::getName() const
{
    return "Kelvane";
}

void DelayProcessor::releaseResources() {}

bool DelayProcessor::acceptsMidi() const
{
    return false;
}

bool DelayProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorParameter* DelayProcessor::getBypassParameter() const
{
    return presetState.getParameter (kelvane::ids::bypass);
}

juce::AudioProcessorEditor* DelayProcessor::createEditor()
{
    return new DelayEditor (*this);
}

bool DelayProcessor::hasEditor() const
{
    return true;
}

int DelayProcessor::getNumPrograms()
{
    return 1;
}

int DelayProcessor::getCurrentProgram()
{
    return 0;
}

void DelayProcessor::setCurrentProgram (int) {}

// Hosts list the one program by name and validators refuse a nameless one:
// it is the current preset, or "Default" until a preset is loaded, initialised
// or saved.
const juce::String DelayProcessor::getProgramName (int)
{
    // The state may be replaced from setStateInformation, which takes the same lock.
    const juce::ScopedLock lock (presetState.stateLock);
    const auto name = presetState.state.getProperty (kelvane::presetNameProperty).toString().trim();
    return name.isEmpty() ? "Default" : name;
}

void DelayProcessor::changeProgramName (int, const juce::String&) {}

double DelayProcessor::getTailLengthSeconds() const
{
    // A locked loop repeats without decaying, so the tail has no end.
    if (switchOn (params.lock))
        return std::numeric_limits<double>::infinity();

    const auto feedback = (double) parameter (params.feedback);
    const auto seconds = (double) getDelayTimeMs() / 1000.0;
    if (! (feedback > 0.0))
        return seconds + 1.2;

    // Counts the repeats needed to fall to 0.001 (-60 dB) and adds 1.2 s; with feedback 0.5 and
    // 500 ms that is ceil(9.97) = 10 repeats, 5 s + 1.2 = 6.2 s.
    return std::ceil (std::log (0.001) / std::log (feedback)) * seconds + 1.2;
}

bool DelayProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

    // Main input and output must match and be mono or stereo.
    if (mainIn != mainOut || ! monoOrStereo (mainOut))
        return false;

    // The sidechain, when present, may be off, mono or stereo.
    const auto sidechain = layouts.inputBuses.size() > 1 ? layouts.inputBuses.getReference (1)
                                                         : juce::AudioChannelSet::disabled();
    return sidechain.isDisabled() || monoOrStereo (sidechain);
}

//==============================================================================
void DelayProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Copied under the lock; the XML is built after it is released, so the lock is held only for
    // the copy.
    juce::ValueTree copy;
    {
        const juce::ScopedLock lock (presetState.stateLock);
        copy = presetState.normalisedTree (presetState.copyState());
    }

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void DelayProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An unreadable chunk leaves the current state untouched.
    const auto tree = presetState.parameterTreeFrom (kelvane::parseXmlChunk (data, sizeInBytes));
    if (! tree.isValid())
        return;

    // Missing parameters, those of older chunks included, come back at their
    // defaults (0 for the ones added since), unreadable values too.
    const auto normalised = presetState.normalisedTree (migrateStateTree (tree));

    // Only the replacement itself is done under the lock.
    const juce::ScopedLock lock (presetState.stateLock);
    presetState.replaceState (normalised);
}

void DelayProcessor::addMissingParameter (juce::ValueTree& tree, const char* id)
{
    // A parameter already present is left as it is; only a missing one is appended, with value 0.
    if (tree.getChildWithProperty (kelvane::idProperty, id).isValid())
        return;

    juce::ValueTree child (kelvane::paramNode);
    child.setProperty (kelvane::idProperty, id, nullptr);
    child.setProperty (kelvane::valueProperty, 0, nullptr);
    tree.appendChild (child, nullptr);
}

juce::ValueTree DelayProcessor::migrateStateTree (juce::ValueTree tree)
{
    // Chunks and presets from before the input gain existed gain an inGain entry here.
    if (tree.isValid())
        addMissingParameter (tree, kelvane::ids::inGain);
    return tree;
}

//==============================================================================
float DelayProcessor::getDelayTimeMs() const
{
    // Free mode returns the time parameter as it is, without the clamp applied below.
    if (! switchOn (params.sync))
        return parameter (params.delayMs);

    // The index is held to 0..10, so divisionQuarterNotes needs at least 11 entries.
    const auto index = std::clamp ((int) parameter (params.division), 0, 10);
    // A division of one quarter note at 120 BPM gives 60000 / 120 = 500 ms; the result is held to
    // 1..4000 ms.
    const auto ms = (double) kelvane::divisionQuarterNotes[(size_t) index] * 60000.0
                    / hostBpm.load (std::memory_order_relaxed);
    return ms < 1.0 ? 1.0f : (float) std::min (4000.0, ms);
}

float DelayProcessor::getLockedLoopTimeMs() const
{
    // The offset is a percentage of the delay time: -50 on 400 ms gives 200 ms.
    const auto t = getDelayTimeMs() * (parameter (params.lockTimeOffset) * 0.01f + 1.0f);
    return t < 1.0f ? 1.0f : std::min (4000.0f, t);
}

float DelayProcessor::delayTargetSamples (bool lockOn) const
{
    // Milliseconds to samples, held to 1..bufferLength - 2 so a read behind the write position
    // stays inside the line; 500 ms at 48 kHz is 24000 samples.
    auto d = (float) ((double) getDelayTimeMs() * currentSampleRate / 1000.0);
    d = d < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), d);
    // Locked lengths are whole samples.
    return lockOn ? std::round (d) : d;
}

float DelayProcessor::loopTargetSamples (bool lockOn) const
{
    // Unlocked, the loop line is read at the same distance as the delay line.
    if (! lockOn)
        return delayTargetSamples (false);

    auto s = (float) ((double) getLockedLoopTimeMs() * currentSampleRate / 1000.0);
    s = s < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), s);
    return std::round (s);
}

//==============================================================================
void DelayProcessor::prepareToPlay (double sampleRate, int)
{
    // The input gain ramp lasts 20 ms; it starts settled at the current target so playback does
    // not open with a fade.
    inputGainRamp.rampLength = std::max (1, (int) (sampleRate * 0.02));
    inputGainRamp.current = inputGainRamp.target = inputGainFor (parameter (inGainValue), switchOn (params.bypass));
    inputGainRamp.step = 0.0;
    inputGainRamp.countdown = 0;

    const bool lockOn = switchOn (params.lock);
    const auto oldLength = bufferLength;
    // Old lengths are taken before bufferLength changes, rounded to whole samples inside the old
    // line.
    const auto oldLoop = roundedAndClamped (effectiveLoopSamples, oldLength - 2);
    const auto oldDelay = roundedAndClamped (smoothers.delaySamples.getCurrentValue(), oldLength - 2);
    // A rate change counts only if the processor was prepared before.
    const bool rateChanged = sampleRate != currentSampleRate && oldLength > 2;
    // Room for 4 s plus two guard samples: 48 kHz gives 192002 samples, capped at maxLineSamples.
    const auto newLength = std::min (maxLineSamples, (int) std::ceil (sampleRate * 4000.0 / 1000.0) + 2);

    // Unlocked, old echoes are dropped; locked at an unchanged rate the lines are kept as they
    // are, so the loop survives a re-prepare.
    if (! lockOn)
    {
        loopLine.clear();
        delayLine.clear();
        writePosition = 0;
    }
    else if (rateChanged)
    {
        resampleLockedLines (sampleRate, oldLength, newLength, oldLoop, oldDelay);
    }

    currentSampleRate = sampleRate;
    displaySampleRate.store ((float) sampleRate);
    bufferLength = newLength;
    // Keeps the write position inside a line that may have shrunk.
    writePosition %= newLength;
    snapshotCountdown = 0;
    // Forces the next snapshot to measure its window again.
    windowStart = -1; // the lines may have been cleared or resampled
    for (int c = 0; c < 2; ++c)
    {
        inputPeak[c].store (0.0f);
        outputPeak[c].store (0.0f);
    }

    for (auto* smoother : Smoothers::all (smoothers))
        smoother->setRampLength (sampleRate);

    // The echo is reset unless the lock is on at an unchanged rate, so a held loop keeps its echo
    // state.
    const auto echoRate = std::max (sampleRate, 1.0);
    if (! (lockOn && echoRate == lockEcho.getSampleRate()))
        lockEcho.reset();
    lockEcho.setSampleRate (echoRate);

    detectorEnvelope = 0.0;
    ringPhase = 0.0;
    std::fill (std::begin (svfIc1), std::end (svfIc1), 0.0f);
    std::fill (std::begin (svfIc2), std::end (svfIc2), 0.0f);

    // Smoothers start at their targets, so nothing ramps from values left by an earlier run.
    setSmootherTargets (lockOn);
    jumpSmoothersToTargets();
    displayCutoffHz.store (parameter (params.filterHz));
    envelopeActivity.store (0.0f);
    wasLocked = lockOn;

    const auto startDelay = delayTargetSamples (lockOn);
    smoothers.delaySamples.setCurrentAndTargetValue (startDelay);

    // A kept loop resumes at its old rounded length; after a rate change it takes the locked loop
    // time in new samples, the same length resampleLockedLines stretched it to; otherwise it
    // starts at the delay.
    const bool keepLoop = lockOn && ! rateChanged && oldLength > 2;
    auto startLoop = startDelay;
    if (lockOn && rateChanged)
        startLoop = (float) std::round ((double) getLockedLoopTimeMs() * sampleRate / 1000.0);
    else if (keepLoop)
        startLoop = (float) oldLoop;
    startLoop = std::clamp (startLoop, 1.0f, (float) (newLength - 2));

    smoothers.loopSamples.setCurrentAndTargetValue (startLoop);
    effectiveLoopSamples = startLoop;
    // A kept loop also keeps the capture limit it had grown to.
    if (! keepLoop)
        capturedLoopSamples = startLoop;
}

// Copies the newest loop-length and delay-length stretches of each line, clears both lines and
// writes the copies stretched to their lengths at the new rate so they end just behind position 0;
// from 44.1 to 48 kHz a 1000 ms loop goes from 44100 to 48000 samples.
void DelayProcessor::resampleLockedLines (double sampleRate, int oldLength, int newLength, int oldLoop, int oldDelay)
{
    const auto newSamples = [&] (float ms)
    { return std::clamp ((int) std::round ((double) ms * sampleRate / 1000.0), 1, newLength - 2); };
    const auto newLoop = newSamples (getLockedLoopTimeMs());
    const auto newDelay = newSamples (getDelayTimeMs());

    std::vector<float> loopCopy[2], delayCopy[2];
    for (int c = 0; c < 2; ++c)
    {
        loopCopy[c] = newestSamples (loopLine.getReadPointer (c), writePosition, oldLength, oldLoop);
        delayCopy[c] = newestSamples (delayLine.getReadPointer (c), writePosition, oldLength, oldDelay);
    }

    loopLine.clear();
    delayLine.clear();
    // With the write position at 0, reads one loop length back land on the start of the stretched
    // material.
    writePosition = 0;

    for (int c = 0; c < 2; ++c)
    {
        writeStretched (loopLine.getWritePointer (c), newLength, loopCopy[c], newLoop);
        writeStretched (delayLine.getWritePointer (c), newLength, delayCopy[c], newDelay);
    }
}

// The targets every smoother takes from the parameters, apart from the delay
// and loop lengths, which follow the delay time.
void DelayProcessor::setSmootherTargets (bool lockOn)
{
    // Delay and loop lengths are set separately by the caller.
    auto& s = smoothers;
    const auto mix = parameter (params.mix);
    const auto ring = parameter (params.lockRing);
    const auto type = (int) parameter (params.filterType);

    s.feedbackGain.setTargetValue (parameter (params.feedback));
    // Equal-power crossfade: mix 0.5 gives cos and sin of pi/4, about 0.707 each.
    s.dryGain.setTargetValue (std::cos (mix * halfPi));
    s.wetGain.setTargetValue (std::sin (mix * halfPi));
    s.lockMix.setTargetValue (onOff (lockOn));
    s.satAmount.setTargetValue (parameter (params.lockSat));
    s.ringHz.setTargetValue (ring);
    // The ring modulator counts as on above 0.5 Hz.
    s.ringOn.setTargetValue (onOff (ring > 0.5f));
    s.bypassMix.setTargetValue (onOff (switchOn (params.bypass)));
    s.pingPongMix.setTargetValue (onOff (switchOn (params.pingPong)));
    s.widthAmount.setTargetValue (parameter (params.width));
    s.duckDepth.setTargetValue (parameter (params.scDuck));
    s.sourceGain.setTargetValue (switchOn (params.srcMute) ? 0.0f : 1.0f);
    // Output gain in dB to linear: -6 dB gives about 0.501.
    s.outputGain.setTargetValue (std::pow (10.0f, 0.05f * parameter (params.outGain)));
    s.envOctaves.setTargetValue (parameter (params.filterEnv));
    s.cutoffHz.setTargetValue (parameter (params.filterHz));
    s.resonance.setTargetValue (parameter (params.filterRes));
    // Exactly one filter weight is 1 for types 0, 1 and 2, so changing type crossfades between
    // filter outputs.
    s.hpWeight.setTargetValue (onOff (type == 0));
    s.lpWeight.setTargetValue (onOff (type == 1));
    s.notchWeight.setTargetValue (onOff (type == 2));
}

void DelayProcessor::jumpSmoothersToTargets()
{
    // Covers every smoother, the delay and loop lengths included, which prepareToPlay then sets
    // itself.
    for (auto* smoother : Smoothers::all (smoothers))
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
}

//==============================================================================
void DelayProcessor::updateHostTempo()
{
    // With no playhead or position the host counts as playing.
    bool playing = true;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition(); position.hasValue())
        {
            // An unusable tempo keeps the last good one, so a synced delay never divides by zero
            // or a negative.
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
                hostBpm.exchange (*bpm);
            playing = position->getIsPlaying();
        }
    }

    // One store: the editor reads the flag at any moment, and a stopped host
    // must never show as playing in between.
    hostPlaying.store (playing, std::memory_order_relaxed);
}

void DelayProcessor::applyInputGain (juce::AudioBuffer<float>& main, int numChannels)
{
    auto& ramp = inputGainRamp;
    const auto g = inputGainFor (parameter (inGainValue), switchOn (params.bypass));
    // A new target restarts a linear ramp over rampLength samples from wherever the gain is now;
    // at 48 kHz that is 960 samples, so 1.0 to 0.5 steps by about -0.00052 per sample.
    if (g != ramp.target)
    {
        ramp.target = g;
        ramp.countdown = ramp.rampLength;
        ramp.step = (ramp.target - ramp.current) / ramp.rampLength;
    }

    // Unity gain with no ramp running leaves the buffer untouched.
    if (ramp.countdown == 0 && ramp.current == 1.0)
        return;

    for (int t = 0; t < main.getNumSamples(); ++t)
    {
        if (ramp.countdown > 0)
        {
            --ramp.countdown;
            // The last step lands exactly on the target, so the running sum cannot drift off it.
            ramp.current = ramp.countdown == 0 ? ramp.target : ramp.current + ramp.step;
        }

        for (int c = 0; c < numChannels; ++c)
            main.getWritePointer (c)[t] *= (float) ramp.current;
    }
}

void DelayProcessor::handleLockEdge (bool lockOn, bool pingOn)
{
    // Only on the switch to locked: the delay is rounded and both delay and loop lengths freeze at
    // that value, so the loop starts at the length being heard, and the ping-pong state at that
    // moment is kept.
    if (lockOn && ! wasLocked)
    {
        const auto captured = std::round (smoothers.delaySamples.getCurrentValue());
        smoothers.delaySamples.setCurrentAndTargetValue (captured);
        smoothers.loopSamples.setCurrentAndTargetValue (captured);
        capturedLoopSamples = captured;
        effectiveLoopSamples = captured;
        capturedPingPong = pingOn;
    }

    wasLocked = lockOn;
}

void DelayProcessor::publishPeaks (std::atomic<float>* peaks, const juce::AudioBuffer<float>& main, int numChannels)
{
    // Each channel's largest magnitude in the block, raised into the shared peak.
    for (int c = 0; c < numChannels; ++c)
        raisePeak (peaks[c], main.getMagnitude (c, 0, main.getNumSamples()));
}

void DelayProcessor::publishSnapshot()
{
    auto& snapshot = snapshots[(size_t) writeSlot];
    auto len = (int) publishedLoopSamples;
    // The window is one loop length, held to 1..bufferLength - 2.
    len = len < 1 ? 1 : std::min (len, bufferLength - 2);
    snapshot.windowSamples = len;
    // Aligning the window to whole loop lengths counted from the total processed samples keeps the
    // display from scrolling as the loop plays.
    snapshot.phase = (int) (samplesProcessed.load (std::memory_order_relaxed) % len);

    // With writePosition 100, len 50 and phase 20 the window starts at 30, then wraps if negative.
    auto start = writePosition - len - snapshot.phase;
    while (start < 0)
        start += bufferLength;

    // The window holds whole loop lengths already written, so it stays where it
    // is for a loop length at a time, and the line is written only at the write
    // position: until that comes round to the window's oldest sample, len +
    // phase behind it, the window's samples are the ones measured last time.
    const bool unwritten = start == windowStart && len == windowLength && len + snapshot.phase <= bufferLength;
    if (! unwritten)
        measureWindowPeaks (start, len);
    snapshot.peaks = windowPeaks;

    // Bit 4 marks the slot as new; exchanging hands the reader this slot and gives back the one it
    // last left in readySlot, so the writer never fills the slot the reader holds.
    writeSlot = readySlot.exchange (writeSlot + 4) & 3;
}

// Splits the window into bins of 2 x len / 455 samples and takes each bin's peak over both
// channels from about six points per bin, not every sample.
void DelayProcessor::measureWindowPeaks (int start, int len)
{
    const auto* left = loopLine.getReadPointer (0);
    const auto* right = loopLine.getReadPointer (1);
    for (int b = 0; b < BufferSnapshot::numBins; ++b)
    {
        // With len 45500, bin 0 covers samples 0..199 and the stride is 33, so 7 points are read.
        const auto lo = (int) ((int64_t) 2 * b * len / 455);
        auto hi = (int) ((int64_t) (2 * b + 2) * len / 455);
        // Each bin reads at least one sample and never past the window's end.
        hi = std::min (std::max (lo + 1, hi), len);
        const auto stride = std::max (1, (hi - lo) / 6);

        float peak = 0.0f;
        for (int k = lo; k < hi; k += stride)
        {
            // start and k are each below the line's length
            auto i = start + k;
            i -= i >= bufferLength ? bufferLength : 0;
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        }
        windowPeaks[(size_t) b] = peak;
    }
    windowStart = start;
    windowLength = len;
}

const BufferSnapshot& DelayProcessor::readLatestSnapshot()
{
    // Only when the writer has marked a new slot does the reader trade its slot for it; otherwise
    // it keeps returning the last one.
    if ((readySlot.load() & 4) != 0)
        readSlot = readySlot.exchange (readSlot) & 3;

    return snapshots[(size_t) readSlot];
}

//==============================================================================
void DelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Keeps denormal arithmetic out of the feedback recursions for the length of the block.
    const juce::ScopedNoDenormals noDenormals;

    auto main = getBusBuffer (buffer, false, 0);
    // Only the first two channels are processed; any others are silenced at the end.
    const auto n = std::min (main.getNumChannels(), 2);
    const auto numSamples = main.getNumSamples();

    if (bufferLength <= 2)
        return; // never prepared: there is no line to run

    // Gain first, then each sample passed through finiteOrZero, before anything is measured or
    // written to the lines.
    applyInputGain (main, n);
    for (int c = 0; c < n; ++c)
    {
        auto* samples = main.getWritePointer (c);
        std::transform (samples, samples + numSamples, samples, finiteOrZero);
    }

    // Tempo is read before the targets, since a synced delay time depends on it.
    updateHostTempo();

    const bool lockOn = switchOn (params.lock);
    const bool pingOn = switchOn (params.pingPong);
    const bool jitterOn = switchOn (params.lockJitter);

    // The lock edge is handled before the new targets so that the capture uses the delay length
    // currently heard.
    handleLockEdge (lockOn, pingOn);
    setSmootherTargets (lockOn);

    const auto detector = detectorSource (buffer);
    smoothers.delaySamples.setTargetValue (delayTargetSamples (lockOn));
    smoothers.loopSamples.setTargetValue (loopTargetSamples (lockOn));

    publishPeaks (inputPeak, main, n);

    // A non-finite envelope from the previous block restarts at zero.
    if (! std::isfinite (detectorEnvelope))
        detectorEnvelope = 0.0;

    auto frames = processFrames (main, detector, n, lockOn, pingOn, jitterOn);

    publishPeaks (outputPeak, main, n);
    displayCutoffHz.store (numSamples > 0 ? frames.lastCutoffHz : parameter (params.filterHz), std::memory_order_relaxed);
    envelopeActivity.store (frames.activityMax, std::memory_order_relaxed);
    samplesProcessed.fetch_add (numSamples);
    publishedLoopSamples = effectiveLoopSamples;
    publishedLockMix.store (smoothers.lockMix.getCurrentValue(), std::memory_order_relaxed);

    // About 60 snapshots a second: every 800 samples at 48 kHz, and at most one per block.
    snapshotCountdown -= numSamples;
    if (snapshotCountdown <= 0)
    {
        publishSnapshot();
        snapshotCountdown = std::max (1, (int) (currentSampleRate / 60.0));
    }

    for (int c = n; c < main.getNumChannels(); ++c)
        main.clear (c, 0, numSamples);
}

kelvane::frame::DetectorSource DelayProcessor::detectorSource (juce::AudioBuffer<float>& buffer) const
{
    kelvane::frame::DetectorSource sources;
    sources.useSidechain = switchOn (params.scSource);

    const auto attackMs = (double) parameter (params.scAttack);
    const auto releaseMs = (double) parameter (params.scRelease);
    // One-pole coefficients: 10 ms at 48 kHz is 480 samples, giving exp(-1/480), about 0.99792.
    sources.attack = std::exp (-1.0 / (attackMs * currentSampleRate / 1000.0));
    sources.release = std::exp (-1.0 / (releaseMs * currentSampleRate / 1000.0));

    // Without a sidechain in use the sources are returned without sidechain pointers.
    if (! sources.useSidechain || getBusCount (true) < 2 || getChannelCountOfBus (true, 1) < 1)
        return sources;

    auto bus = getBusBuffer (buffer, true, 1);
    if (bus.getNumChannels() < 1)
        return sources;

    sources.left = bus.getReadPointer (0);
    // A mono sidechain feeds both sides of the detector.
    sources.right = bus.getReadPointer (bus.getNumChannels() > 1 ? 1 : 0);
    return sources;
}

//==============================================================================
DelayProcessor::FrameResults DelayProcessor::processFrames (juce::AudioBuffer<float>& main, const kelvane::frame::DetectorSource& detector,
                                                            int n, bool lockOn, bool pingOn, bool jitterOn)
{
    // The steady path always uses exact maths; otherwise exactMaths picks between exact and fast
    // maths.
    if (isSteady (jitterOn))
        return n == 2 ? processSteadyFrames<2> (main, detector) : processSteadyFrames<1> (main, detector);

    return exactMaths ? processFramesWith<kelvane::maths::Exact> (main, detector, n, lockOn, pingOn, jitterOn)
                      : processFramesWith<kelvane::maths::Fast> (main, detector, n, lockOn, pingOn, jitterOn);
}

template <typename Maths>
DelayProcessor::FrameResults DelayProcessor::processFramesWith (juce::AudioBuffer<float>& main,
                                                                const kelvane::frame::DetectorSource& detector, int n,
                                                                bool lockOn, bool pingOn, bool jitterOn)
{
    // Most other blocks still run with every smoother settled: then each value
    // is a constant for the whole block, which is exactly what the ramps would return.
    const bool settled = smoothers.settled();
    if (n == 2)
        return settled ? processFramesFor<2, true, Maths> (main, detector, lockOn, pingOn, jitterOn)
                       : processFramesFor<2, false, Maths> (main, detector, lockOn, pingOn, jitterOn);
    return settled ? processFramesFor<1, true, Maths> (main, detector, lockOn, pingOn, jitterOn)
                   : processFramesFor<1, false, Maths> (main, detector, lockOn, pingOn, jitterOn);
}

// Just below the Nyquist frequency, where the filter's tan is still finite.
float DelayProcessor::cutoffCeiling() const noexcept
{
    // At 48 kHz the ceiling is 23520 Hz.
    return (float) currentSampleRate * 0.49f;
}

// Steady: every smoother settled, the lock and its fade off, the filter
// envelope at zero and the lock echo silent. The frame loop's stages for the
// lock, the ring modulator, the echo, ducking and the envelope would then leave
// every sample and every bit of state as it is.
bool DelayProcessor::isSteady (bool jitterOn) const noexcept
{
    const auto& s = smoothers;
    // Also needs the lock's target at 0, so the steady path never runs while a lock fade is under
    // way.
    return s.settled() && s.lockMix.getTargetValue() == 0.0f && s.envOctaves.getTargetValue() == 0.0f
           && lockEcho.isSilent (false, jitterOn);
}

kelvane::frame::LineFrame DelayProcessor::steadyLineFrame() const noexcept
{
    const auto& s = smoothers;
    // Field order must match LineFrame; the last value is the same loop cross-capture term the
    // per-frame path uses.
    return { s.loopSamples.getTargetValue(), s.delaySamples.getTargetValue(), s.pingPongMix.getTargetValue(),
             s.lockMix.getTargetValue(), s.feedbackGain.getTargetValue(), s.satAmount.getTargetValue(),
             s.sourceGain.getTargetValue(), capturedPingPong ? 0.0f : 1.0f };
}

kelvane::frame::OutputStage DelayProcessor::steadyOutputStage() const noexcept
{
    const auto& s = smoothers;
    return { s.hpWeight.getTargetValue(), s.lpWeight.getTargetValue(), s.notchWeight.getTargetValue(),
             s.outputGain.getTargetValue(), s.bypassMix.getTargetValue() };
}

DelayProcessor::RunningState DelayProcessor::runningState() const noexcept
{
    // Locals for the frame loops, written back with keepRunningState when a block ends.
    return { writePosition, detectorEnvelope, ringPhase, { svfIc1[0], svfIc1[1] }, { svfIc2[0], svfIc2[1] } };
}

void DelayProcessor::keepRunningState (const RunningState& state) noexcept
{
    writePosition = state.position;
    detectorEnvelope = state.envelope;
    ringPhase = state.phase;
    std::copy (std::begin (state.ic1), std::end (state.ic1), std::begin (svfIc1));
    std::copy (std::begin (state.ic2), std::end (state.ic2), std::begin (svfIc2));
}

DelayProcessor::LinePointers DelayProcessor::linePointers() noexcept
{
    return { { loopLine.getWritePointer (0), loopLine.getWritePointer (1) },
             { delayLine.getWritePointer (0), delayLine.getWritePointer (1) } };
}

// The steady loop handles runs of frames whose line reads do not depend on
// the run's own writes: all reads first, then all writes, then the mix, and
// last the detector, ring oscillator and filter, whose recursions alone are
// left frame by frame.
template <int n>
DelayProcessor::FrameResults DelayProcessor::processSteadyFrames (juce::AudioBuffer<float>& main,
                                                                  const kelvane::frame::DetectorSource& detector)
{
    using namespace kelvane::frame;
    const auto& s = smoothers;
    const auto frame = steadyLineFrame();
    const auto output = steadyOutputStage();
    const auto m = frame.lockMix;
    const auto width = s.widthAmount.getTargetValue();
    const auto wetGain = s.wetGain.getTargetValue();
    const auto dryGain = s.dryGain.getTargetValue();
    const auto sourceGain = frame.sourceGain;
    const auto cutoff = std::min (cutoffCeiling(), s.cutoffHz.getTargetValue());
    const auto filter = FilterCoefficients::at<kelvane::maths::Exact> (cutoff, s.resonance.getTargetValue(), (float) currentSampleRate);
    const auto phaseIncrement = (double) s.ringHz.getTargetValue() * (twoPi / currentSampleRate);
    // A run is capped so that none of its reads touch samples the run itself writes, which is what
    // lets all reads come first.
    const auto longestRun = std::min (maxStretch, independentFrames (std::min (frame.loopLength, frame.delay)));
    // The detector and the duck depth are finite, so with the loop silent the
    // ducking gain, 1 - duck x detector x 0, is exactly 1.
    constexpr float duckGain = 1.0f;

    auto run = runningState();
    // Mono uses channel 0 for both sides of each pair.
    ChannelPair ic1 { run.ic1[0], run.ic1[n - 1] }, ic2 { run.ic2[0], run.ic2[n - 1] };
    const auto numSamples = main.getNumSamples();
    const auto length = bufferLength;
    // For mono both pointers are channel 0.
    float* const x[2] = { main.getWritePointer (0), main.getWritePointer (n > 1 ? 1 : 0) };
    const auto lines = linePointers();

    // Block-local copies of the input keep the compiler's aliasing checks between
    // the input and the four lines few enough for it to vectorise the writes.
    float input[2][maxStretch], loopTaps[2][maxStretch], delayTaps[2][maxStretch], mixed[2][maxStretch],
        filtered[2][maxStretch];
    for (int start = 0; start < numSamples;)
    {
        // A run also stops at the end of the line, so no run wraps.
        const auto count = std::min ({ longestRun, numSamples - start, length - run.position });
        for (int c = 0; c < 2; ++c)
            std::copy (x[c] + start, x[c] + start + count, input[c]);
        // With the lock off the loop line is read at the delay, and the places are worked out once.
        const StretchReads loopReads (run.position, frame.loopLength, length, count);
        std::optional<StretchReads> delayReadsApart;
        if (frame.delay != frame.loopLength)
            delayReadsApart.emplace (run.position, frame.delay, length, count);
        const auto& delayReads = delayReadsApart ? *delayReadsApart : loopReads;
        for (int c = 0; c < n; ++c)
        {
            readLineStretch (loopTaps[c], lines.loop[c], loopReads);
            readLineStretch (delayTaps[c], lines.delay[c], delayReads);
        }

        for (int i = 0; i < count; ++i)
        {
            const float in[2] = { input[0][i], input[1][i] };
            const float loopTap[2] = { loopTaps[0][i], loopTaps[n - 1][i] };
            const float delayTap[2] = { delayTaps[0][i], delayTaps[n - 1][i] };
            // Writes use taps read before any write in the run.
            writeLines<kelvane::maths::Exact, n, false> (lines.loop, lines.delay, run.position + i, in, loopTap, delayTap, frame);

            float wet[(size_t) n];
            wetSum<n> (wet, loopTap, delayTap, duckGain, m, width);
            for (int c = 0; c < n; ++c)
                mixed[c][i] = mixSample (wet[c], in[c], wetGain, sourceGain, dryGain);
        }

        for (int i = 0; i < count; ++i)
        {
            const float in[2] = { input[0][i], input[1][i] };
            // Envelope and ring phase keep advancing here, so the per-frame path picks them up
            // where they would have been.
            run.envelope = detector.follow (run.envelope, start + i, in);
            run.phase = advancePhase (run.phase, phaseIncrement);
            const auto y = filterStep (ChannelPair { mixed[0][i], mixed[n - 1][i] }, ic1, ic2, filter, output);
            // Resets the filter state if its output is no longer usable.
            restartBlownUp (y, ic1, ic2);
            filtered[0][i] = y[0];
            filtered[1][i] = y[1];
        }

        for (int c = 0; c < n; ++c)
            for (int i = 0; i < count; ++i)
                x[c][start + i] = bypassOutput (filtered[c][i], input[c][i], output);

        start += count;
        run.position += count;
        if (run.position == length)
            run.position = 0;
    }

    for (int c = 0; c < n; ++c)
    {
        run.ic1[c] = ic1[c];
        run.ic2[c] = ic2[c];
    }
    keepRunningState (run);
    // The loop length becomes its settled target.
    effectiveLoopSamples = frame.loopLength;

    FrameResults results;
    results.lastCutoffHz = numSamples > 0 ? cutoff : parameter (params.filterHz);
    return results;
}

template <int n, bool settled, typename Maths>
KELVANE_VECTOR_CLONES DelayProcessor::FrameResults DelayProcessor::processFramesFor (juce::AudioBuffer<float>& main, const kelvane::frame::DetectorSource& detector,
                                                               bool lockOn, bool pingOn, bool jitterOn)
{
    using namespace kelvane::frame;
    // Works on a copy of the smoothers and stores it back at the end of the block.
    auto s = smoothers;
    const auto next = [] (LinearSmoother& smoother)
    {
        if constexpr (settled)
            return smoother.getTargetValue();
        else
            return smoother.getNextValue();
    };
    auto run = runningState();
    auto captured = capturedLoopSamples;
    auto effectiveLoop = effectiveLoopSamples;
    const auto numSamples = main.getNumSamples();
    const auto length = bufferLength;
    float* const x[2] = { main.getWritePointer (0), main.getWritePointer (n > 1 ? 1 : 0) };
    const auto lines = linePointers();

    const auto fs = (float) currentSampleRate;
    const auto nyquistLimit = cutoffCeiling();
    const auto envelopeCeiling = std::min (nyquistLimit, 20000.0f);
    const auto loopCrossCapture = capturedPingPong ? 0.0f : 1.0f;
    // The echo runs only while locked, and then only with jitter on, or ping-pong on in stereo
    // when ping-pong was off at capture.
    const bool echoActive = lockOn && (jitterOn || (pingOn && ! capturedPingPong && n == 2));
    const auto ringIncrement = twoPi / currentSampleRate;
    const auto maxLoop = (float) (length - 2);

    const auto settledCutoff = std::min (nyquistLimit, s.cutoffHz.getTargetValue());
    auto resonance = s.resonance.getTargetValue();
    const auto settledFilter = FilterCoefficients::at<kelvane::maths::Exact> (settledCutoff, resonance, fs);
    auto damping = settledFilter.k;

    FrameResults results;
    results.lastCutoffHz = parameter (params.filterHz);

    Stretch st;
    for (int start = 0; start < numSamples;)
    {
        const auto count = std::min ({ maxStretch, numSamples - start, length - run.position });
        // Settled values are the same in every frame: they go in once a block.
        for (int i = 0, values = settled ? (start == 0 ? maxStretch : 0) : count; i < values; ++i)
        {
            const auto m = next (s.lockMix);
            st.lockMix[i] = m;
            st.ringAmount[i] = next (s.ringOn) * m;
            st.feedback[i] = next (s.feedbackGain);
            st.pingPong[i] = next (s.pingPongMix);
            st.delay[i] = next (s.delaySamples);
            st.sourceGain[i] = next (s.sourceGain);
            st.dryGain[i] = next (s.dryGain);
            st.wetGain[i] = next (s.wetGain);
            st.width[i] = next (s.widthAmount);
            st.saturation[i] = next (s.satAmount);
            st.bypassMix[i] = next (s.bypassMix);
            st.duckDepth[i] = next (s.duckDepth);
            st.outGain[i] = next (s.outputGain);
            st.hpWeight[i] = next (s.hpWeight);
            st.lpWeight[i] = next (s.lpWeight);
            st.notchWeight[i] = next (s.notchWeight);
            st.cutoff[i] = std::min (nyquistLimit, next (s.cutoffHz));
            st.octaves[i] = next (s.envOctaves);
            // Damping is worked out again only when resonance actually changes.
            if (const auto r = next (s.resonance); r != resonance)
            {
                resonance = r;
                damping = FilterCoefficients::damping (r);
            }
            st.damping[i] = damping;
        }

        for (int i = 0; i < count; ++i)
        {
            const auto t = start + i;
            const float in[2] = { x[0][t], x[1][t] };
            st.in[0][i] = in[0];
            st.in[1][i] = in[1];
            run.envelope = detector.follow (run.envelope, t, in);
            st.detector[i] = detectorLevel (run.envelope);

            auto loopLength = next (s.loopSamples);
            if (lockOn)
            {
                // Locked, the loop may shrink at once but grows by at most 0.5 sample per frame
                // and never past the capture limit, which itself grows by 1 per frame up to the
                // line; from 1000 towards 1500 it goes 1000.5, 1001, and so on.
                loopLength = std::min ({ captured, loopLength, effectiveLoop + maxLoopGrowth });
                captured = std::min (captured + 1.0f, maxLoop);
            }
            effectiveLoop = loopLength;
            st.loopLength[i] = loopLength;

            // The ring oscillator runs even while unheard.
            st.phase[i] = run.phase;
            run.phase = advancePhase (run.phase, (double) next (s.ringHz) * ringIncrement);
        }

        // Order matters: the filter cutoff, then the lines, ring modulation, echo, mix and filter,
        // each stage reading the previous one's stretch arrays.
        modulateFilter<Maths> (st, count, settledCutoff, settledFilter, fs, envelopeCeiling);
        stepLines<Maths, n> (st, lines.loop, lines.delay, run.position, length, count, loopCrossCapture);
        ringModulate<Maths, n> (st, count);
        lockEcho.template process<Maths> (st.loopOut[0], st.loopOut[n - 1], st.loopLength, count, echoActive, jitterOn,
                                          st.echo[0], st.echo[1]);
        addEcho<n> (st, count);
        results.activityMax = std::max (results.activityMax, mixStretch<n> (st, count));
        float* const out[2] = { x[0] + start, x[1] + start };
        filterStretch<n> (st, out, count, run.ic1, run.ic2);
        // Each stretch holds at least one frame, since start < numSamples and the position is
        // below length.
        results.lastCutoffHz = st.modulatedCutoff[count - 1];

        start += count;
        run.position += count;
        if (run.position == length)
            run.position = 0;
    }

    smoothers = s;
    capturedLoopSamples = captured;
    // Carries the loop length into the next block, where the growth limit continues from it.
    effectiveLoopSamples = effectiveLoop;
    keepRunningState (run);
    return results;
}

//==============================================================================
bool DelayProcessor::loadPresetFile (const juce::File& file)
{
    const auto tree = presetState.readPresetFile (file);
    // An unreadable file returns false and changes nothing; a readable one is migrated like a
    // saved chunk and applied under the file's name.
    return tree.isValid()
           && presetState.applyPresetTree (&undoManager, migrateStateTree (tree), file.getFileNameWithoutExtension());
}

void DelayProcessor::loadInitPreset()
{
    // Applies a tree with no parameters under the name INIT.
    presetState.applyPresetTree (&undoManager, juce::ValueTree (presetState.stateType), "INIT");
}

juce::Result DelayProcessor::savePreset (const juce::String& name)
{
    return presetState.savePreset (getUserPresetFolder(), name, kelvane::presetExtension);
}

juce::Array<juce::File> DelayProcessor::getPresetFiles() const
{
    return presetState.presetFolders.getPresetFiles();
}

juce::File DelayProcessor::getUserPresetFolder() const
{
    return presetState.presetFolders.getUserFolder();
}

juce::File DelayProcessor::getFactoryPresetFolder() const
{
    return presetState.presetFolders.getFactoryFolder();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE entry point: each call gives the host a new processor instance.
    return new DelayProcessor();
}
