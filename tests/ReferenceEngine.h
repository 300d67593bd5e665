#pragma once

// A second, independent engine for the tests: written from the description of
// what the engine does, plainly, without shortcuts or caching, in double
// wherever the description does not ask for float. The real engine is held to
// it sample by sample. It shares nothing with the plug-in but the parameter IDs.

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace reference
{
// One row of the parameter table: how a host's normalised value becomes the
// value the engine reads.
struct ParameterSpec
{
    const char* id;
    const char* name;
    enum Kind
    {
        floating,
        toggle,
        choice
    } kind;
    float start, end, interval, skew, defaultValue;
    int numChoices;
};

const std::vector<ParameterSpec>& parameterTable();

// What the play head tells the engine at the start of a block.
struct HostPosition
{
    bool available = true;
    std::optional<double> bpm;
    bool playing = true;
};

// A linear ramp in float: a target within the approximate float comparison of
// the current target is ignored; with no ramp length the value jumps.
struct Ramp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, length = 0;

    void setLength (double sampleRate, double seconds);
    void jump (float value);
    void setTarget (float value);
    float next();
};

class LockEchoModel
{
public:
    static constexpr int lineSamples = 768388;

    LockEchoModel();
    void reset (bool jitter = false);
    void setRate (double rate);
    double rate() const { return sampleRate; }
    std::pair<float, float> process (float inL, float inR, float loopLength, bool active, bool jitter);

private:
    std::vector<float> lines[2];
    int writeIndex = 0, filled = 0;
    double sampleRate = 48000.0, damping = 0.0, fade = 0.0, pan = 0.5, panPhase = 0.0;
    bool jitterMode = false;
    double damped[2] {}, lfoPhase[2] {};
};

class Engine
{
public:
    static constexpr int allocatedSamples = 768002;

    Engine();

    void set (const std::string& id, float rawValue) { values[id] = rawValue; }
    float raw (const std::string& id) const { return values.at (id); }

    void prepare (double sampleRate);

    // One block in place on `channels` main channels (1 or 2), with the
    // sidechain's channels (none, 1 or 2) beside it.
    void process (float* const* main, int channels, const float* const* sidechain, int sidechainChannels, int numSamples,
                  const HostPosition& host);

    // The lowest cutoff the filter has run at, as tan(pi fc / fs): float rounding
    // in the filter's integrators grows as the cutoff falls.
    double smallestFilterG = 1.0;

    bool hostPlaying() const { return playing; }
    double hostBpm() const { return bpm; }

private:
    // The value the engine hears: a value that is not a number counts as the default.
    float value (const char* id) const;
    bool on (const char* id) const { return value (id) > 0.5f; }
    float delayTimeMs() const;
    float lockedLoopTimeMs() const;
    float delayTarget (bool lockOn) const;
    float loopTarget (bool lockOn) const;
    void resample (double sampleRate, int oldLength, int newLength, int oldLoop, int oldDelay);
    void applyInputGain (float* const* main, int channels, int numSamples);
    double read (const std::vector<float>& line, float distance) const;

    std::map<std::string, float> values;

    std::vector<float> loopLine[2], delayLine[2];
    int bufferLength = 1, writePosition = 0;
    double currentSampleRate = 44100.0;
    double bpm = 120.0;
    bool playing = true;

    Ramp delaySamples, feedbackGain, dryGain, wetGain, lockMix, loopSamples, satAmount, ringHz, ringOn, bypassMix,
        pingPongMix, widthAmount, envOctaves, cutoffHz, resonance, hpWeight, lpWeight, notchWeight, duckDepth,
        sourceGain, outputGain;

    float capturedLoopSamples = 1.0f, effectiveLoop = 1.0f;
    bool wasLocked = false, capturedPingPong = false;
    LockEchoModel echo;
    double ringPhase = 0.0, detectorEnvelope = 0.0;
    float svfIc1[2] {}, svfIc2[2] {};

    struct
    {
        double current = 1.0, target = 1.0, step = 0.0;
        int rampLength = 1, countdown = 0;
    } inputGain;
};
} // namespace reference
