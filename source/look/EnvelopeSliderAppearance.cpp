/*
 * Draws the envelope slider. The layout fixes the track 12 pixels down, below a row for the value,
 * and unless compact leaves room on the left for the label and "-". drawLinearSlider paints, in
 * this order, the labels, the recessed slot, the centre tick, the shadowed thumb and the value
 * text, inside the bounds the layout gave.
 */
#include "look/EnvelopeSliderAppearance.h"

#include "look/Palette.h"
#include "look/RecessedSlot.h"

namespace kelvane
{
namespace
{
const juce::Colour labelGrey { 0xff8b9296 };
const juce::Colour envelopeGlow { 0xffefb15a };
} // namespace

juce::String EnvelopeSliderAppearance::valueText (double value)
{
    // Values that would print as 0.00 or -0.00 show as "0"; 0.25 gives "+0.25".
    if (std::abs (value) < 0.005)
        return "0";
    return (value > 0.0 ? "+" : "") + juce::String (value, 2);
}

juce::Slider::SliderLayout EnvelopeSliderAppearance::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // Non-compact leaves 30 pixels on the left for "ENV" and "-" and 12 on the right for "+"; no
    // text box is set.
    layout.sliderBounds = compact ? juce::Rectangle<int> (12, 12, slider.getWidth() - 24, 9)
                                  : juce::Rectangle<int> (30, 12, slider.getWidth() - 42, 9);
    return layout;
}

void EnvelopeSliderAppearance::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float fx = (float) x, fy = (float) y, fw = (float) width;

    if (compact)
    {
        g.setFont (font.withHeight (10.0f).withExtraKerningFactor (0.035f));
        // highlight blends the label from its resting colour towards the glow colour: 0 leaves it
        // resting, 1 gives full glow.
        g.setColour (palette::textMuted.interpolatedWith (envelopeGlow, highlight));
        g.drawText ("ENV", juce::Rectangle<float> (fx, 26.0f, fw, 10.0f), juce::Justification::centred, true);
    }
    else
    {
        g.setFont (font.withHeight (10.0f));
        g.setColour (labelGrey.interpolatedWith (envelopeGlow, highlight));
        g.drawText ("ENV", juce::Rectangle<float> (0.0f, fy - 1.0f, 23.0f, 11.0f), juce::Justification::centredLeft, true);
    }

    g.setFont (font.withHeight (10.0f));
    g.setColour (labelGrey);
    // The "-" sits just left of the track: at x 1 when compact, otherwise between the label's 23
    // pixels and the track start at 30.
    g.drawText ("-", juce::Rectangle<float> (compact ? 1.0f : 24.0f, fy - 1.0f, 5.0f, 11.0f), juce::Justification::centred, true);
    g.drawText ("+", juce::Rectangle<float> (fx + fw + 4.0f, fy - 1.0f, 7.0f, 11.0f), juce::Justification::centred, true);

    // The slot is 3.2 pixels tall, centred in the track's height.
    const float ty = fy + (float) height * 0.5f - 1.6f;
    drawRecessedSlot (g, { fx, ty, fw, 3.2f });

    g.setColour (labelGrey.withAlpha (0.5f));
    // The tick runs from 1 pixel above the slot to 1 pixel below it, marking the zero point of the
    // bipolar range.
    g.drawVerticalLine (x + width / 2, ty - 1.0f, ty + 4.2f);

    // The thumb is 10 x 5.5, centred on sliderPos and on the slot's centre line; its shadow
    // extends 0.4 left and 1 right, 0.1 above and 1.3 below.
    const float tx = sliderPos - 5.0f, thy = ty + 1.6f - 2.75f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (tx - 0.4f, thy - 0.1f, 11.4f, 6.9f, 3.0f);
    thumbImage.draw (g, { tx, thy, 10.0f, 5.5f });

    g.setFont (font.withHeight (8.5f));
    g.setColour (labelGrey);
    // The value sits centred over the track in the top 11 pixels, above the track's 12-pixel
    // offset.
    g.drawText (valueText (slider.getValue()), juce::Rectangle<float> (fx, 0.0f, fw, 11.0f), juce::Justification::centred, true);
}
} // namespace kelvane
