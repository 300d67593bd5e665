/*
 * Paints a sunken pill in four passes: a dark outer pill, a lighter inner pill inset by 0.4 unit,
 * layered inner shadows clipped to that inner pill, and a faint light stroke along the lower
 * curve.
 */
#include "look/RecessedSlot.h"

namespace kelvane
{
void drawRecessedSlot (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A radius of half the shorter side makes both ends fully round.
    const float r = std::min (area.getWidth(), area.getHeight()) * 0.5f;
    g.setColour (juce::Colour (0xff101212));
    g.fillRoundedRectangle (area, r);

    juce::Path inner;
    inner.addRoundedRectangle (area.getX() + 0.4f, area.getY() + 0.4f, std::max (area.getWidth() - 0.8f, 0.0f),
                               std::max (area.getHeight() - 0.8f, 0.0f), r - 0.4f);
    g.setColour (juce::Colour (0xff191b1b));
    g.fillPath (inner);

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (inner);
        const float alphas[] { 0.15f, 0.1f, 0.06f, 0.035f };
        // Each pass fills a frame minus a shifted copy of the inner pill (even-odd), darkening
        // only the strip along the top and left edges that the shifted copy leaves uncovered. k =
        // 3 gives t = 1.6, a shift of 0.64 by 1.6 and alpha 0.035; later passes are narrower and
        // darker, so the darkness builds up nearest the edge.
        for (int k = 3; k >= 0; --k)
        {
            const float t = (float) (k + 1) * 0.4f;
            juce::Path shadow;
            shadow.setUsingNonZeroWinding (false);
            shadow.addRectangle (area.getX() - 4.0f, area.getY() - 4.0f, std::max (area.getWidth() + 8.0f, 0.0f), std::max (area.getHeight() + 8.0f, 0.0f));
            shadow.addPath (inner, juce::AffineTransform::translation (t * 0.4f, t));
            g.setColour (juce::Colours::black.withAlpha (alphas[k]));
            g.fillPath (shadow);
        }
    }

    const float bottom = area.getBottom(), right = area.getRight();
    juce::Path rim;
    // The rim starts partway up the left curve, runs along the bottom and ends at the matching
    // point on the right.
    rim.startNewSubPath (area.getX() + 0.3f * r, bottom - 0.3f * r);
    rim.quadraticTo (area.getX() + 0.4f * r, bottom, area.getX() + r, bottom);
    rim.lineTo (right - r, bottom);
    rim.quadraticTo (right - 0.4f * r, bottom, right - 0.3f * r, bottom - 0.3f * r);
    g.setColour (juce::Colours::white.withAlpha (0.11f));
    g.strokePath (rim, juce::PathStrokeType (0.35f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace kelvane
