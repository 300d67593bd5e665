/*
 * Puts the slider in a fixed 23 by 45 box, 18 pixels down.
 */
#include "look/InputTrimAppearance.h"

namespace quendra
{
juce::Slider::SliderLayout InputTrimAppearance::getSliderLayout (juce::Slider&)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 18, 23, 45 };
    return layout;
}
} // namespace quendra
