/*
 * Configures the envelope slider's look, range and double-click reset, and lets any knob that
 * reaches under its bounds take the clicks there.
 */
#include "controls/EnvelopeSlider.h"

#include "controls/LeverCaps.h"

namespace kelvane
{
EnvelopeSlider::EnvelopeSlider (juce::Font font)
{
    appearance.thumbImage = FilteredPicture (makeHorizontalLeverCap());
    appearance.font = font;
    setLookAndFeel (&appearance);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (-4.0, 4.0, 0.01);
    setDoubleClickReturnValue (true, 0.0);
    setWantsKeyboardFocus (true);
    setTooltip ("Filter envelope: INT/EXT source and ATT/REL shape the movement. Negative lowers cutoff, positive raises it. "
                "Double-click resets to zero.");
}

EnvelopeSlider::~EnvelopeSlider()
{
    // Detaches the member look before it is destroyed along with the slider.
    setLookAndFeel (nullptr);
}

bool EnvelopeSlider::hitTest (int x, int y)
{
    // Each listed knob judges the point in its own coordinates. The first knob that claims the
    // point makes the slider refuse it, so the click falls through to that knob.
    for (auto* knob : knobsBeneath)
    {
        const auto p = knob->getLocalPoint (this, juce::Point<int> (x, y));
        if (knob->hitTest (p.x, p.y))
            return false;
    }
    return UserSlider::hitTest (x, y);
}
} // namespace kelvane
