#pragma once

#include "look/FilteredImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvane
{
// The bipolar filter-envelope slider: an "ENV" label that glows with the
// envelope, a recessed track with a centre tick, a lever-cap thumb and the
// signed value above. The slider owns one of these as its look.
class EnvelopeSliderAppearance : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // "0" near zero, otherwise the value with two decimals and its sign.
    static juce::String valueText (double value);

    juce::Font font;
    float highlight = 0.0f;     // how strongly "ENV" glows, 0..1
    bool compact = false;       // label under the track instead of at its left
    FilteredPicture thumbImage;
};
} // namespace kelvane
