/*
 * Paints a bar segment in two layers: the whole area in the well colour, then a face inset by 0.6
 * on the top, the bottom and any rounded end. The face gets the pressed gradient when active, or a
 * three-stop raised gradient otherwise, plus a faint highlight on top and a dark line along its
 * bottom.
 */
#include "look/BarSegment.h"

#include "look/Palette.h"

namespace kelvane
{
namespace
{
    void fillSegmentShape (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool roundLeft, bool roundRight)
    {
        juce::Path shape;
        shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                                   roundLeft, roundRight, roundLeft, roundRight);
        g.fillPath (shape);
    }
} // namespace

void drawBarSegment (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                     bool roundLeft, bool roundRight, bool active)
{
    g.setColour (palette::well);
    fillSegmentShape (g, area, cornerRadius, roundLeft, roundRight);

    // For an area 24 high at y = 0, top is 0.6 and ih is 22.8. The nested jmax keeps ih at zero or
    // above for tiny areas.
    const float top = area.getY() + 0.6f;
    const float ih = juce::jmax (juce::jmax (area.getBottom() - top, 0.0f) - 0.6f, 0.0f);
    float ix = area.getX();
    float iw = area.getWidth();

    // Only rounded ends are inset, so flat ends reach the edge and adjacent segments join. jmin
    // keeps the width from going negative.
    if (roundLeft)
    {
        const float d = juce::jmin (iw, 0.6f);
        iw -= d;
        ix += d;
    }

    if (roundRight)
        iw -= juce::jmin (iw, 0.6f);

    if (active)
    {
        g.setGradientFill (juce::ColourGradient::vertical (palette::pressedTop, top, palette::pressedBottom, top + ih));
    }
    else
    {
        auto face = juce::ColourGradient::vertical (palette::surfaceRaised, top, palette::surface, top + ih);
        face.addColour (0.5, palette::surfaceMid);
        g.setGradientFill (face);
    }

    // The corner radius shrinks by the inset so the inner curve stays concentric with the outer
    // one.
    fillSegmentShape (g, { ix, top, iw, ih }, cornerRadius - 0.6f, roundLeft, roundRight);

    // The highlight and shadow lines stop one corner radius short of rounded ends, so they don't
    // cross the curve.
    const float x0 = ix + (roundLeft ? cornerRadius : 0.0f);
    const float x1 = ix + iw - (roundRight ? cornerRadius : 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawLine (x0, top + 0.5f, x1, top + 0.5f, 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawLine (x0, top + ih - 0.5f, x1, top + ih - 0.5f, 0.6f);

    if (! roundRight)
    {
        g.setColour (palette::divider);
        g.fillRect (area.getRight() - 1.0f, top, 1.0f, ih);
    }

    if (! roundLeft)
    {
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRect (area.getX(), top, 1.0f, ih);
    }
}
} // namespace kelvane
