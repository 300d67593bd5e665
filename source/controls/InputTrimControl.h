#pragma once

#include "controls/UserSlider.h"
#include "look/FilteredImage.h"
#include "look/InputTrimAppearance.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quendra
{
// The vertical input-gain trim, -24 to +12 dB, bound to "inGain". It paints
// itself in the panel's coordinates: a slot, a blue bar from the 0 dB mark
// to the thumb, and the value under it. Shift-drag is fine adjustment.
class InputTrimControl : public kelvane::UserSlider
{
public:
    using Appearance = InputTrimAppearance;

    InputTrimControl (juce::AudioProcessorValueTreeState& state, juce::Font font);
    ~InputTrimControl() override;

    void paint (juce::Graphics&) override;

    // "+3.5", "-12.0", "0.0": one decimal, signed when positive.
    static juce::String valueText (double decibels);
    // The thumb's centre in panel coordinates: -24 dB at 412, 0 dB at 382.
    static float thumbY (double decibels);

    // Where the editor places the control on the panel.
    static constexpr int panelX = 316, panelY = 349;

private:
    Appearance appearance;
    juce::Font font;
    kelvane::FilteredPicture capTexture;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace quendra
