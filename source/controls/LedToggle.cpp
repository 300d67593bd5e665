/*
 * Lays a lamp button out in a 69-wide design space scaled to the button's width. Clicks count only
 * within 12 units of the lamp centre or inside the caption strip. Painting draws the caption, then
 * hands the current fade level, which fades with a 30 ms time constant, to the lamp renderer.
 */
#include "controls/LedToggle.h"

#include "controls/Lamps.h"
#include "look/Palette.h"

namespace kelvane
{
namespace
{
    constexpr double fadeTimeConstantMs = 30.0;
    const juce::Point<float> lampCentre { 34.8f, 13.6f };
} // namespace

LedToggle::LedToggle (const juce::String& caption) : FadingToggleButton (caption, fadeTimeConstantMs)
{
}

void LedToggle::showCurrentState()
{
    setTooltip (getButtonText());
    setLevel (targetLevel());
}

bool LedToggle::hitTest (int x, int y)
{
    // A zero width would give a zero scale to divide by, so no point is hit.
    if (getWidth() <= 0)
        return false;
    const float scale = (float) getWidth() / designWidth;
    // Maps the point back into design units. At width 138 the scale is 2, so (70, 27) becomes (35,
    // 13.5), which lies inside the lamp circle.
    const juce::Point<float> p ((float) x / scale, (float) y / scale);
    return p.getDistanceFrom (lampCentre) <= 12.0f
        || (p.x >= 8.0f && p.x < 61.0f && p.y >= 24.0f && p.y < 33.0f);
}

void LedToggle::paintButton (juce::Graphics& g, bool, bool)
{
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / designWidth));
    g.setFont (font);
    g.setColour (palette::textMuted);
    g.drawText (getButtonText(), juce::Rectangle<float> (0.0f, 24.5f, designWidth, 10.0f), juce::Justification::centred, false);
    // With no renderer set, only the caption is drawn.
    if (ledRenderer)
        ledRenderer (g, lampCentre, level);
}

LedToggle::LampPainter amberLedRenderer()
{
    return [] (juce::Graphics& g, juce::Point<float> centre, float level)
    {
        drawLedLamp (g, centre, level, juce::Colour (0xffffad36));
    };
}

KelvaneJitterToggle::KelvaneJitterToggle()
{
    addAndMakeVisible (button);
}

void KelvaneJitterToggle::resized()
{
    // The button keeps its 69 x 37 size and is centred horizontally; integer division rounds the
    // left offset down.
    button.setBounds ((getWidth() - 69) / 2, 0, 69, 37);
}
} // namespace kelvane
