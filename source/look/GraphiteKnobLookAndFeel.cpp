/*
 * Paints a rotary slider as a pre-rendered frame from the shared graphite bank, chosen by pointer
 * angle and sized in device pixels. It then strokes a glow from the start angle to the current
 * one.
 */
#include "look/GraphiteKnobLookAndFeel.h"

#include "look/GlowArc.h"
#include "look/Palette.h"
#include "look/PixelLayer.h"

namespace skin
{
GraphiteKnobLookAndFeel::GraphiteKnobLookAndFeel (juce::Colour accent)
    : accentColour (accent),
      frames (kelvane::graphiteFrameBank())
{
    // Both knob shadows exist before the panel first paints.
    kelvane::knobShadowImage (false);
}

void GraphiteKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                                float startAngle, float endAngle, juce::Slider& slider)
{
    const auto b = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (3.0f);
    const float size = std::min (b.getWidth(), b.getHeight());
    const auto centre = b.getCentre();
    const float angle = startAngle + pos * (endAngle - startAngle);

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        const auto grid = kelvane::PixelGrid::of (g, slider);
        // Frame width in device pixels: a 50-pixel box reduced to 44 at scale 2 gives lround (2 ×
        // 1.29 × 21.2 × 2) = 109.
        const int pixels = (int) std::lround (2.0f * 1.29f * std::max (size * 0.5f - 0.8f, 1.0f) * grid.scale);
        kelvane::drawOnPixels (g, grid, frames->frameAtPixels (kelvane::frameIndexForPointer (angle), pixels), centre);
    }

    // At the start position only the frame is drawn, with no arc.
    if (pos <= 0.0001f)
        return;

    const float radius = size * 0.5f - 1.2f;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, angle, true);

    // Only the palette's exact amber takes the fixed amber layers.
    if (accentColour == kelvane::palette::accent)
        kelvane::drawAmberGlowArc (g, arc, 1.0f, 1.0f);
    else
        kelvane::strokeGlowLayers (g, arc, kelvane::graphiteGlowLayers (accentColour), 1.0f, 1.0f);
}
} // namespace skin
