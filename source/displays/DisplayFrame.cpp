/*
 * Paints the layers of a rounded display screen. The layers are a filled well with a shade along
 * its top, and glass made of a highlight, a diagonal sheen, scanlines and a corner vignette. Over
 * these come an inner shadow along the top and sides, and a rim with a lit bottom lip. Callers
 * paint the background under their content and the glass, shadow and border over it; the buffer
 * display keeps the first in its under layer and the rest in its over layer. Each function that
 * clips saves the context's state first, so its clip ends with it.
 */
#include "displays/DisplayFrame.h"

#include "look/Palette.h"

#include <cmath>

namespace kelvane
{
namespace
{
    const juce::Colour black = juce::Colours::black;
    const juce::Colour white = juce::Colours::white;

    void clipToRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner)
    {
        juce::Path shape;
        shape.addRoundedRectangle (area, corner);
        // The gradient fills below are clipped to the rounded shape so they never spill past the
        // corners.
        g.reduceClipRegion (shape);
    }

    // The full-height band around the centre of the area that lies wholly
    // within `fraction` of the corner distance, less a unit of margin, in
    // whole units: a radial gradient that is transparent up to that fraction
    // leaves it untouched, so painting can skip it. The vignette repaints
    // every frame on the buffer display, and the band is most of the screen.
    juce::Rectangle<int> clearCentre (juce::Rectangle<float> area, float fraction)
    {
        // The vignette turns transparent within fraction of half the diagonal. The band's half
        // width is where that circle meets the top and bottom edges, less 1 unit. Example: 420 by
        // 160 gives radius 161.8, half width 139.6, and columns 71 to 349.
        const auto radius = fraction * 0.5f * std::hypot (area.getWidth(), area.getHeight());
        const auto halfHeight = 0.5f * area.getHeight();
        const auto halfWidth = std::sqrt (std::max (0.0f, radius * radius - halfHeight * halfHeight)) - 1.0f;
        // A circle that does not reach the top and bottom edges leaves nothing to skip.
        if (halfWidth <= 0.0f)
            return {};

        const auto left = (int) std::ceil (area.getCentreX() - halfWidth);
        const auto right = (int) std::floor (area.getCentreX() + halfWidth);
        const auto top = (int) std::floor (area.getY());
        const auto bottom = (int) std::ceil (area.getBottom());
        return { left, top, std::max (0, right - left), bottom - top };
    }
} // namespace

void drawDisplayBackground (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    g.setColour (palette::well);
    g.fillRoundedRectangle (area, corner);

    const juce::Graphics::ScopedSaveState state (g);
    clipToRoundedRectangle (g, area, corner);
    // A 12-unit shade darkens the top of the well, clipped to its corners.
    g.setGradientFill (juce::ColourGradient::vertical (black.withAlpha (0.3f), area.getY(), black.withAlpha (0.0f), area.getY() + 12.0f));
    g.fillRect (area.withHeight (12.0f));
}

void drawDisplayGlass (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    const juce::Graphics::ScopedSaveState state (g);
    clipToRoundedRectangle (g, area, corner);
    const float x = area.getX();
    const float y = area.getY();
    const float w = area.getWidth();
    const float h = area.getHeight();

    // A highlight fades over the top 45%, then a sheen runs from the top left across 42% of the
    // top edge to 22% at the bottom.
    g.setGradientFill (juce::ColourGradient::vertical (white.withAlpha (0.05f), y, white.withAlpha (0.0f), y + 0.45f * h));
    g.fillRect (x, y, w, juce::jmax (0.0f, 0.45f * h));

    juce::Path sheen;
    sheen.startNewSubPath (x, y);
    sheen.lineTo (x + 0.42f * w, y);
    sheen.lineTo (x + 0.22f * w, y + h);
    sheen.lineTo (x, y + h);
    sheen.closeSubPath();
    g.setGradientFill (juce::ColourGradient (white.withAlpha (0.045f), x, y, white.withAlpha (0.0f), x + 0.42f * w, y + h, false));
    g.fillPath (sheen);

    g.setColour (black.withAlpha (0.05f));
    // Scanlines one unit tall every 3 units, starting 2 units down.
    for (float lineY = y + 2.0f; lineY < y + h; lineY += 3.0f)
        g.fillRect (x, lineY, w, 1.0f);

    // Transparent from the centre to 0.72 of the way to the corner, then darkening to 20% black;
    // excluding the band it cannot change leaves the same pixels.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, area.getCentre(), black.withAlpha (0.2f), { x, y }, true);
    vignette.addColour (0.72, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.excludeClipRegion (clearCentre (area, 0.72f));
    g.fillRoundedRectangle (area, corner);
}

void drawDisplayInnerShadow (juce::Graphics& g, juce::Rectangle<float> area, float corner, float depth)
{
    const juce::Graphics::ScopedSaveState state (g);
    const float x = area.getX();
    const float y = area.getY();
    const float w = area.getWidth();
    const float h = area.getHeight();
    // The clip is inset 0.6 units with a slightly tighter corner, so the shadow stays inside the
    // border.
    clipToRoundedRectangle (g, { x + 0.6f, y + 0.6f, juce::jmax (0.0f, w - 1.2f), juce::jmax (0.0f, h - 1.2f) }, corner - 0.4f);

    // depth scales every distance: at 1, the top shadow fades out by 8 units and the sides by 4.
    auto top = juce::ColourGradient::vertical (black.withAlpha (0.9f), y + 0.8f * depth, juce::Colours::transparentBlack, y + 8.0f * depth);
    top.addColour (0.18, black.withAlpha (0.72f));
    top.addColour (0.55, black.withAlpha (0.24f));
    g.setGradientFill (top);
    g.fillRect (x, y, w, juce::jmax (0.0f, 8.0f * depth));

    const float side = juce::jmax (0.0f, 4.0f * depth);
    g.setGradientFill (juce::ColourGradient::horizontal (black.withAlpha (0.48f), x + 0.7f * depth, juce::Colours::transparentBlack, x + 4.0f * depth));
    g.fillRect (x, y, side, h);
    g.setGradientFill (juce::ColourGradient::horizontal (black.withAlpha (0.4f), x + w - 0.7f * depth, juce::Colours::transparentBlack, x + w - 4.0f * depth));
    g.fillRect (x + w - 4.0f * depth, y, side, h);
}

void drawDisplayBorder (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour edge)
{
    // Inset half a unit so that a 1-unit stroke falls within the area.
    const juce::Rectangle<float> r (area.getX() + 0.5f, area.getY() + 0.5f,
                                    juce::jmax (0.0f, area.getWidth() - 1.0f), juce::jmax (0.0f, area.getHeight() - 1.0f));
    const float c = juce::jmax (corner - 0.2f, 0.1f);

    // The rim runs from near black at the top to the edge colour by 35% of the way down.
    auto rim = juce::ColourGradient::vertical (black.withAlpha (0.88f), area.getY(), edge.withAlpha (0.35f), area.getBottom());
    rim.addColour (0.35, edge.withAlpha (0.35f));
    g.setGradientFill (rim);
    g.drawRoundedRectangle (r, c, 1.0f);

    // Two strokes, a wide faint one and a narrow brighter one, whose white shows only within 0.85
    // of the corner size above the bottom.
    for (const auto& [alpha, thickness] : { std::pair { 0.045f, 1.8f }, std::pair { 0.17f, 0.75f } })
    {
        auto lip = juce::ColourGradient::vertical (white.withAlpha (0.0f), r.getBottom() - 0.85f * c, white.withAlpha (alpha), r.getBottom());
        lip.addColour (0.35, white.withAlpha (0.12f * alpha));
        lip.addColour (0.7, white.withAlpha (0.55f * alpha));
        g.setGradientFill (lip);
        g.drawRoundedRectangle (r, c, thickness);
    }
}
} // namespace kelvane
