#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quendra
{
// The input trim paints itself; its look only fixes where the slider sits.
class InputTrimAppearance : public juce::LookAndFeel_V4
{
public:
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};
} // namespace quendra
