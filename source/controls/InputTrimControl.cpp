/*
 * Builds the input trim slider and binds it to the inGain parameter through a slider attachment.
 * Painting first shifts the graphics context back by the panel position, so every coordinate below
 * is a panel coordinate. The thumb's height comes from thumbY. The layers go down in order: slot,
 * value bar, zero mark, thumb shadow, cap, then the labels.
 */
#include "controls/InputTrimControl.h"

#include "controls/LeverCaps.h"
#include "look/RecessedSlot.h"
#include "processor/ParameterLayout.h"

namespace quendra
{
namespace
{
    const juce::Colour accent { 0xff42b9ff };
    const juce::Colour markGrey { 0xff979d9f };
    constexpr float zeroY = 382.0f;
} // namespace

InputTrimControl::InputTrimControl (juce::AudioProcessorValueTreeState& state, juce::Font fontIn)
    : font (std::move (fontIn)), capTexture (kelvane::FilteredPicture (kelvane::makeVerticalLeverCap()))
{
    setLookAndFeel (&appearance);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // thumbY maps this -24 to +12 span linearly onto 45 panel units of travel.
    setRange (-24.0, 12.0, 0.1);
    setSliderSnapsToMousePosition (false);
    setDoubleClickReturnValue (true, 0.0);
    setComponentID (kelvane::ids::inGain);
    setName ("Input gain");
    setTitle ("Input gain");
    setTextValueSuffix (" dB");
    setWantsKeyboardFocus (true);
    setPopupMenuEnabled (false);
    setTooltip ("Input gain before processing. Double-click resets to 0 dB; Shift-drag for fine adjustment.");
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, kelvane::ids::inGain, *this);
}

InputTrimControl::~InputTrimControl()
{
    // endGestures runs while the attachment still exists. The look is detached last because the
    // member appearance dies with the control.
    endGestures();
    attachment.reset();
    setLookAndFeel (nullptr);
}

juce::String InputTrimControl::valueText (double decibels)
{
    // Only positive values get a sign, since negatives carry their own. For example, 3.5 gives
    // "+3.5" and 0.0 gives "0.0".
    return (decibels > 0.0 ? "+" : "") + juce::String (decibels, 1);
}

float InputTrimControl::thumbY (double decibels)
{
    // Maps 36 dB onto 45 units: -24 dB gives 412, 0 dB gives 412 − (24/36)·45 = 382, and +12 dB
    // gives 367.
    return 412.0f - (float) ((decibels + 24.0) / 36.0) * 45.0f;
}

void InputTrimControl::paint (juce::Graphics& g)
{
    // The translation lets the panel point (327.5, 382) land at (11.5, 33) inside the component.
    g.addTransform (juce::AffineTransform::translation ((float) -panelX, (float) -panelY));
    const double v = getValue();
    const float t = thumbY (v);

    kelvane::drawRecessedSlot (g, { 324.5f, 363.0f, 6.0f, 53.0f });
    g.setColour (juce::Colour (0xff101214));
    g.fillRoundedRectangle (325.9f, 365.0f, 3.2f, 49.0f, 1.6f);

    // Within 0.01 dB of zero the bar would have almost no length, so it is skipped. The three
    // strokes, at widths 3, 1.6 and 0.55, layer a faint halo, a body and a pale core.
    if (std::abs (v) > 0.01)
    {
        const juce::Line<float> bar (327.5f, zeroY, 327.5f, t);
        g.setColour (accent.withAlpha (0.07f));
        g.drawLine (bar, 3.0f);
        g.setColour (accent.withAlpha (0.32f));
        g.drawLine (bar, 1.6f);
        g.setColour (accent.interpolatedWith (juce::Colours::white, 0.6f));
        g.drawLine (bar, 0.55f);
    }

    g.setColour (markGrey.withAlpha (0.7f));
    g.drawLine (333.0f, zeroY, 335.0f, zeroY, 0.6f);

    // The shadow box sits one unit lower and half a unit further right than the cap texture drawn
    // over it.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (323.0f, t - 5.5f, 10.0f, 13.0f, 3.0f);
    // Resets opacity to full so the cap image is not faded by the alpha of the previous colour.
    g.setOpacity (1.0f);
    capTexture.draw (g, { 322.5f, t - 6.5f, 10.0f, 13.0f });
    g.setColour (accent.interpolatedWith (juce::Colours::white, 0.55f));
    g.drawLine (325.2f, t, 329.8f, t, 0.65f);

    g.setFont (font.withHeight (6.5f));
    g.setColour (markGrey);
    g.drawText ("dB", juce::Rectangle<float> (318.0f, 351.0f, 19.0f, 8.0f), juce::Justification::centred, true);
    g.setColour (juce::Colour (0xffc3d4dc));
    g.drawText (valueText (v), juce::Rectangle<float> (318.0f, 423.0f, 19.0f, 9.0f), juce::Justification::centred, true);
}
} // namespace quendra
