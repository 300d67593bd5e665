#include "controls/SwitchParts.h"

namespace kelvane::switchParts
{
namespace
{
    void drawLabelGlow (juce::Graphics& g, const juce::Path& label, juce::Colour glow)
    {
        constexpr std::pair<float, float> strokes[] { { 1.6f, 0.03f }, { 0.85f, 0.07f }, { 0.4f, 0.14f } };
        for (const auto& [width, alpha] : strokes)
        {
            g.setColour (glow.withAlpha (alpha));
            g.strokePath (label, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
} // namespace

void drawLeverShadow (juce::Graphics& g, juce::Rectangle<float> lever, float unit)
{
    g.setColour (juce::Colours::black.withAlpha (0.055f));
    for (int k = 3; k >= 1; --k)
    {
        const float spread = 0.28f * (float) k * unit;
        g.fillRoundedRectangle (lever.getX() - spread + 0.2f * unit, lever.getY() - spread + 0.75f * unit,
                                juce::jmax (0.0f, 2.0f * spread + lever.getWidth()),
                                juce::jmax (0.0f, 2.0f * spread + lever.getHeight()), 5.7f * unit);
    }
}

juce::Path labelPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                      juce::Justification justification, float minimumHorizontalScale)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, 1, minimumHorizontalScale);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

void drawLabel (juce::Graphics& g, const juce::Path& label, bool active, juce::Colour activeColour,
                juce::Colour inactiveColour, juce::Colour glow)
{
    if (active)
        drawLabelGlow (g, label, glow);
    g.setColour (active ? activeColour : inactiveColour);
    g.fillPath (label);
}
} // namespace kelvane::switchParts
