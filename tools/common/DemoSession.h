#pragma once

#include "processor/DelayProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A processor prepared as a host would prepare it, playing the demo signal
// block by block, so pictures and measurements of the displays show what
// real audio leaves in the display feed.
namespace demo
{
class Session
{
public:
    explicit Session (double sampleRate = 48000.0);

    void set (const char* id, float value);
    void setHostPlaying (bool playing);
    // Processes the next stretch of the demo (from the start again after its end) in blocks of 512.
    void play (double seconds);

    DelayProcessor processor;

private:
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override;
        bool playing = true;
    };

    PlayHead playHead;
    juce::AudioBuffer<float> signal;
    juce::AudioBuffer<float> block;
    int position = 0;
};
} // namespace demo
