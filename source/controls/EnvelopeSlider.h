#pragma once

#include "controls/UserSlider.h"
#include "look/EnvelopeSliderAppearance.h"

#include <vector>

namespace kelvane
{
// The bipolar horizontal slider of the filter envelope, -4 to +4, drawn by
// its own look with a lever-cap thumb. Double click returns it to zero.
class EnvelopeSlider : public UserSlider
{
public:
    using Appearance = EnvelopeSliderAppearance;

    explicit EnvelopeSlider (juce::Font font);
    ~EnvelopeSlider() override;

    // Where a knob's body reaches under the slider's bounds, the knob takes the click.
    bool hitTest (int x, int y) override;
    std::vector<juce::Component*> knobsBeneath;

    Appearance appearance;
};
} // namespace kelvane
