#pragma once

#include "presets/PresetState.h"
#include "processor/DisplayFeed.h"
#include "processor/FrameStages.h"
#include "processor/InputGainRamp.h"
#include "processor/LinearSmoother.h"
#include "processor/LockEcho.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

class DelayProcessor : public juce::AudioProcessor
{
public:
    DelayProcessor();
    ~DelayProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Callable from any thread: they read only atomic parameter values and the tempo.
    float getDelayTimeMs() const;
    // A parameter's current value in its own units, for the editor and its displays.
    float currentValue (const char* id) const { return presetState.getRawParameterValue (id)->load(); }
    float getLockedLoopTimeMs() const;

    // Adds what chunks and presets written by earlier versions lack.
    static juce::ValueTree migrateStateTree (juce::ValueTree tree);

    // Preset operations the editor calls (message thread).
    bool loadPresetFile (const juce::File& file);
    void loadInitPreset();
    juce::Result savePreset (const juce::String& name);
    juce::Array<juce::File> getPresetFiles() const;
    juce::File getUserPresetFolder() const;
    juce::File getFactoryPresetFolder() const;

    // Renders with the standard library's functions in place of the engine's
    // approximations of them; the tests hold the two to each other.
    void useExactMaths (bool exact) noexcept { exactMaths = exact; }

    // Message thread: hands over the newest published snapshot, if any.
    const BufferSnapshot& readLatestSnapshot();

    static constexpr int maxLineSamples = 768002;

    // Display feed: written by the audio thread, polled by the editor.
    std::atomic<float> displaySampleRate { 48000.0f };
    std::atomic<float> displayCutoffHz { 20.0f };
    std::atomic<float> envelopeActivity { 0.0f };
    std::atomic<float> inputPeak[2] {};
    std::atomic<float> outputPeak[2] {};

private:
    std::array<BufferSnapshot, 3> snapshots {};
    // The peaks last measured and where in the loop line: a window whose
    // samples no write has reached since gives the same peaks again.
    std::array<float, BufferSnapshot::numBins> windowPeaks {};
    int windowStart = -1;
    int windowLength = 0;
    int writeSlot = 0;
    int readSlot = 1;
    std::atomic<int> readySlot { 2 };
    float publishedLoopSamples = 1.0f;

public:
    std::atomic<float> publishedLockMix { 0.0f };
    std::atomic<bool> hostPlaying { true };
    std::atomic<int64_t> samplesProcessed { 0 };

private:
    // A parameter as the engine reads it: a value that is not a number (automation,
    // host state or a preset can bring one) counts as the parameter's default.
    struct EngineParameter
    {
        std::atomic<float>* value = nullptr;
        float fallback = 0.0f;
    };

    InputGainRamp inputGainRamp;
    EngineParameter inGainValue;

public:
    juce::UndoManager undoManager { 30000, 30 };
    kelvane::PresetState presetState;

private:
    struct ParameterValues
    {
        EngineParameter delayMs;
        EngineParameter feedback;
        EngineParameter mix;
        EngineParameter sync;
        EngineParameter division;
        EngineParameter lock;
        EngineParameter lockSat;
        EngineParameter lockRing;
        EngineParameter lockJitter;
        EngineParameter lockTimeOffset;
        EngineParameter pingPong;
        EngineParameter width;
        EngineParameter srcMute;
        EngineParameter outGain;
        EngineParameter scDuck;
        EngineParameter scAttack;
        EngineParameter scRelease;
        EngineParameter scSource;
        EngineParameter filterEnv;
        EngineParameter filterHz;
        EngineParameter filterRes;
        EngineParameter filterType;
        EngineParameter bypass;
    };

    struct Smoothers
    {
        LinearSmoother delaySamples { 0.15 }, feedbackGain { 0.03 }, dryGain { 0.03 }, wetGain { 0.03 },
            lockMix { 0.04 }, loopSamples { 0.15 }, satAmount { 0.03 }, ringHz { 0.05 }, ringOn { 0.03 },
            bypassMix { 0.05 }, pingPongMix { 0.02 }, widthAmount { 0.03 }, envOctaves { 0.03 }, cutoffHz { 0.05 },
            resonance { 0.05 }, hpWeight { 0.05 }, lpWeight { 0.05 }, notchWeight { 0.05 }, duckDepth { 0.03 },
            sourceGain { 0.02 }, outputGain { 0.03 };

        // Every smoother above. The constructor asserts that none is missing.
        template <typename Self>
        static auto all (Self& self) noexcept
        {
            return std::array { &self.delaySamples, &self.feedbackGain, &self.dryGain,     &self.wetGain,
                                &self.lockMix,      &self.loopSamples,  &self.satAmount,   &self.ringHz,
                                &self.ringOn,       &self.bypassMix,    &self.pingPongMix, &self.widthAmount,
                                &self.envOctaves,   &self.cutoffHz,     &self.resonance,   &self.hpWeight,
                                &self.lpWeight,     &self.notchWeight,  &self.duckDepth,   &self.sourceGain,
                                &self.outputGain };
        }

        bool settled() const noexcept
        {
            const auto each = all (*this);
            return std::none_of (each.begin(), each.end(), [] (const LinearSmoother* s) { return s->isSmoothing(); });
        }
    };

    // What the frame loops carry from frame to frame. They work on a block-local
    // copy: the line writes go through float pointers, and state that could
    // alias them would have to be reloaded from memory on every frame.
    struct RunningState
    {
        int position;
        double envelope;
        double phase;
        float ic1[2];
        float ic2[2];
    };

    struct LinePointers
    {
        float* loop[2];
        float* delay[2];
    };

    struct FrameResults
    {
        float lastCutoffHz = 0.0f;
        float activityMax = 0.0f;
    };

    ParameterValues params;

public:
    std::atomic<double> hostBpm { 120.0 };

private:
    juce::AudioBuffer<float> loopLine;
    juce::AudioBuffer<float> delayLine;
    int bufferLength = 1;
    int writePosition = 0;
    double currentSampleRate = 44100.0;
    Smoothers smoothers;
    float capturedLoopSamples = 1.0f;
    float effectiveLoopSamples = 1.0f;
    bool wasLocked = false;
    int snapshotCountdown = 0;
    bool capturedPingPong = false;
    LockEcho lockEcho;
    double ringPhase = 0.0;
    double detectorEnvelope = 0.0;
    float svfIc1[2] {};
    float svfIc2[2] {};
    bool exactMaths = false;

    static float parameter (const EngineParameter& p) noexcept
    {
        const auto value = p.value->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : p.fallback;
    }
    static bool switchOn (const EngineParameter& p) noexcept { return parameter (p) > 0.5f; }

    static void addMissingParameter (juce::ValueTree& tree, const char* id);
    float delayTargetSamples (bool lockOn) const;
    float loopTargetSamples (bool lockOn) const;
    void resampleLockedLines (double sampleRate, int oldLength, int newLength, int oldLoop, int oldDelay);
    void setSmootherTargets (bool lockOn);
    void jumpSmoothersToTargets();
    void updateHostTempo();
    void applyInputGain (juce::AudioBuffer<float>& main, int numChannels);
    void handleLockEdge (bool lockOn, bool pingOn);
    kelvane::frame::DetectorSource detectorSource (juce::AudioBuffer<float>& buffer) const;
    static void publishPeaks (std::atomic<float>* peaks, const juce::AudioBuffer<float>& main, int numChannels);
    void publishSnapshot();
    void measureWindowPeaks (int start, int len);
    FrameResults processFrames (juce::AudioBuffer<float>& main, const kelvane::frame::DetectorSource& detector, int n,
                                bool lockOn, bool pingOn, bool jitterOn);
    template <typename Maths>
    FrameResults processFramesWith (juce::AudioBuffer<float>& main, const kelvane::frame::DetectorSource& detector,
                                    int n, bool lockOn, bool pingOn, bool jitterOn);
    float cutoffCeiling() const noexcept;
    RunningState runningState() const noexcept;
    void keepRunningState (const RunningState& state) noexcept;
    LinePointers linePointers() noexcept;
    bool isSteady (bool jitterOn) const noexcept;
    kelvane::frame::LineFrame steadyLineFrame() const noexcept;
    kelvane::frame::OutputStage steadyOutputStage() const noexcept;
    template <int n>
    FrameResults processSteadyFrames (juce::AudioBuffer<float>& main, const kelvane::frame::DetectorSource& detector);
    template <int n, bool settled, typename Maths>
    FrameResults processFramesFor (juce::AudioBuffer<float>& main, const kelvane::frame::DetectorSource& detector,
                                   bool lockOn, bool pingOn, bool jitterOn);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayProcessor)
};
