#pragma once

#include "processor/DelayProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The freshly built Kelvane.vst3 loaded through the framework's VST3 hosting,
// as a DAW loads it; null, with the reason in error, when it does not load.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltKelvane (double rate, int maxBlock, juce::String& error);

// A processor prepared as a host would, with a play head the test controls.
class ProcessorHarness
{
public:
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! reportsPosition)
                return {};
            PositionInfo info;
            if (bpm.has_value())
                info.setBpm (*bpm);
            info.setIsPlaying (playing);
            return info;
        }

        bool reportsPosition = true;
        std::optional<double> bpm = 120.0;
        bool playing = true;
    };

    explicit ProcessorHarness (double sampleRate = 48000.0, int channels = 2, int sidechainChannels = 0);

    void set (const char* id, float value);
    float get (const char* id) const;
    void prepare (double sampleRate);
    void process (juce::AudioBuffer<float>& buffer);
    juce::AudioBuffer<float> processSilence (int numSamples);
    juce::AudioBuffer<float> processImpulse (int numSamples, float left = 1.0f, float right = 1.0f);
    // Runs the whole signal through in blocks and returns the main-bus output.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& main, int blockSize = 512,
                                  const juce::AudioBuffer<float>* sidechain = nullptr);

    static juce::AudioBuffer<float> noise (int channels, int numSamples, float level, int seed = 1);
    static juce::AudioBuffer<float> sine (int channels, int numSamples, double hz, double rate, float level);

    std::unique_ptr<DelayProcessor> processor = std::make_unique<DelayProcessor>();
    PlayHead playHead;
    int channels;
    int sidechainChannels;
    double sampleRate;
};
