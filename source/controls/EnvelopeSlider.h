#pragma once

#include "controls/UserSlider.h"
#include "look/EnvelopeSliderAppearance.h"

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

    Appearance appearance;
};
} // namespace kelvane
