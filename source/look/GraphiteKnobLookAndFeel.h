#pragma once

#include "look/KnobRenderer.h"
#include "look/LookAndFeel.h"

namespace skin
{
// The graphite knobs: a pre-rendered sculpted frame for the current angle
// and a glowing arc along the travelled range, in the look's accent colour
// (the palette's amber takes the amber glow).
class GraphiteKnobLookAndFeel : public kelvane::LookAndFeel
{
public:
    explicit GraphiteKnobLookAndFeel (juce::Colour accent);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    const juce::Colour accentColour;
    const std::shared_ptr<altered::knob::FrameBank> frames;
};
} // namespace skin
