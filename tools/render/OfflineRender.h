#pragma once

#include "HostedPlugin.h"
#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Runs the hosted plug-in over a whole signal block by block, with a playing
// transport at a fixed tempo, timed parameter changes and the tail after it.
class OfflineRender
{
public:
    OfflineRender (HostedPlugin& plugin, const RenderOptions& options, double sampleRate);

    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* sidechain);

private:
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override;

        double sampleRate = 48000.0;
        double bpm = 120.0;
        juce::int64 samplePosition = 0;
    };

    struct PendingChange
    {
        juce::int64 sample;
        HostedPlugin::Change change;
    };

    int tailSamples();
    void applyChangesBefore (juce::int64 endSample);
    void processBlock (juce::int64 start, int numSamples, const juce::AudioBuffer<float>& input,
                       const juce::AudioBuffer<float>* sidechain, juce::AudioBuffer<float>& output);
    void reportProgress (juce::int64 done, juce::int64 total, const char* phase);

    HostedPlugin& plugin;
    const RenderOptions& options;
    double sampleRate;
    PlayHead playHead;
    std::vector<PendingChange> pending;
    size_t nextPending = 0;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    juce::int64 startedAtMs = 0, lastReportMs = 0;
    bool showProgress = false;
};
