#pragma once

#include "HostedPlugin.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "SignalSources.h"
#include "SoundFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The longest tail --tail auto renders; an endless one (the lock engaged) is
// cut there and faded out over its last 50 ms.
constexpr double maxAutoTailSeconds = 30.0;

// Runs the hosted plug-in over a signal block by block, with a playing
// transport at a fixed tempo, timed parameter changes and the tail after it,
// streaming from the sources into the writers.
class OfflineRender
{
public:
    OfflineRender (HostedPlugin& plugin, const RenderOptions& options, int sampleRate);

    struct Summary
    {
        juce::int64 frames = 0;
        bool tailCut = false;
    };
    Summary run (SignalSource& input, SignalSource* sidechain, SoundFileWriter& wet, SoundFileWriter* dry);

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

    struct Tail
    {
        juce::int64 samples = 0;
        bool cut = false;
    };

    Tail tail();
    void applyChangesBefore (juce::int64 endSample);
    // Fills the block from the sources (handing the unprocessed input to `dry`) and runs the plug-in on it.
    void processBlock (juce::int64 start, int numSamples, SignalSource& input, SignalSource* sidechain, SoundFileWriter* dry);
    void fadeOut (juce::int64 start, int numSamples, juce::int64 end);

    HostedPlugin& plugin;
    const RenderOptions& options;
    double sampleRate;
    PlayHead playHead;
    std::vector<PendingChange> pending;
    size_t nextPending = 0;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    ProgressBar progress;
};
