#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class DelayProcessor;

// The editor window the host opens: the fixed 495 x 457 design, scaled by the host.
class DelayEditor : public juce::AudioProcessorEditor
{
public:
    explicit DelayEditor (DelayProcessor& owner);
    ~DelayEditor() override;

    void paint (juce::Graphics& g) override;

    static constexpr int designWidth = 495;
    static constexpr int designHeight = 457;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEditor)
};
