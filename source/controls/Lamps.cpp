/*
 * Paints two lamp styles from ellipses, arcs and radial gradients. The gem lamp draws a seat
 * shadow, a dark glass body and two rim arcs, then a glow whose alphas scale with level. The LED
 * lamp wraps a bezel around a gem lamp of radius 3.6. Both public functions save and restore the
 * graphics state, so their gradient fills and colours do not reach the caller.
 */
#include "controls/Lamps.h"

namespace kelvane
{
namespace
{
    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawGlow (juce::Graphics& g, juce::Point<float> centre, float r, float level, bool strong, juce::Colour c)
    {
        // A strong lamp spreads its halo to 3.6 radii with a peak alpha of 0.42; a normal lamp
        // reaches 2.1 radii with 0.18. Both fade through a stop at 0.48 to fully transparent at
        // the edge.
        const float glowRadius = strong ? 3.6f * r : 2.1f * r;
        juce::ColourGradient glow (c.withAlpha ((strong ? 0.42f : 0.18f) * level), centre,
                                   c.withAlpha (0.0f), { centre.x + glowRadius, centre.y }, true);
        glow.addColour (0.48, c.withAlpha ((strong ? 0.1f : 0.045f) * level));
        g.setGradientFill (glow);
        fillCircle (g, centre, glowRadius);

        // The core sits just inside the glass and runs from a hot centre through a warm ring to
        // the lamp colour. For example, radius 3.6 without strong gives a core of 3.22.
        const float coreRadius = r - (strong ? 0.18f : 0.38f);
        const juce::Colour hot (strong ? 0xfffffbea : 0xffffedba);
        const juce::Colour warm (strong ? 0xfffff2c2 : 0xffffd77d);
        juce::ColourGradient core (hot.withAlpha (level), centre,
                                   c.withAlpha (0.76f * level), { centre.x + coreRadius, centre.y }, true);
        core.addColour (strong ? 0.65 : 0.5, warm.withAlpha (level));
        core.addColour (0.86, c.withAlpha (0.95f * level));
        g.setGradientFill (core);
        fillCircle (g, centre, coreRadius);
    }
} // namespace

void drawGemLamp (juce::Graphics& g, juce::Point<float> centre, float radius, float level, bool strong, juce::Colour colour)
{
    const juce::Graphics::ScopedSaveState state (g);
    // Clamping keeps every alpha derived from level within 0 to 1.
    level = juce::jlimit (0.0f, 1.0f, level);
    const float r = radius;
    const float cx = centre.x;
    const float cy = centre.y;

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    // The seat is 0.36 wider than the lamp and the glass 0.36 narrower, each offset by 0.18 so
    // both stay centred. jmax stops either size from going negative on a tiny radius.
    const float seat = juce::jmax (0.0f, 2.0f * r + 0.36f);
    g.fillEllipse (cx - r - 0.18f, cy - r - 0.18f, seat, seat);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.28f), cy - r,
                                                      juce::Colours::black.withAlpha (0.08f), cy + r));
    const float glass = juce::jmax (0.0f, 2.0f * r - 0.36f);
    g.fillEllipse (cx - r + 0.18f, cy - r + 0.18f, glass, glass);

    g.setColour (juce::Colour (0xffc8ccd0).withAlpha (0.12f));
    // Angles run clockwise from twelve o'clock. The pale arc from 1.8 to 4.48 rad (about 103° to
    // 257°) lines the lower rim, and the dark arc from -1.35 to 1.35 lines the upper rim, 0.2
    // inside it.
    strokeArc (g, centre, r, 1.8f, 4.48f, 0.24f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    strokeArc (g, centre, r - 0.2f, -1.35f, 1.35f, 0.36f);

    // At or below 0.001 the glow is skipped, leaving only the unlit glass.
    if (level > 0.001f)
        drawGlow (g, centre, r, level, strong, colour);
}

void drawLedLamp (juce::Graphics& g, juce::Point<float> centre, float level, juce::Colour colour)
{
    const juce::Graphics::ScopedSaveState state (g);
    const float cx = centre.x;
    const float cy = centre.y;

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // The shadow ellipse is centred 0.55 below the bezel, so it shows under the bezel's lower
    // edge.
    g.fillEllipse (cx - 8.3f, cy - 7.75f, 16.6f, 16.6f);
    g.setColour (juce::Colour (0xff101416));
    g.fillEllipse (cx - 8.0f, cy - 8.0f, 16.0f, 16.0f);

    auto face = juce::ColourGradient::vertical (juce::Colour (0xff292d30), cy - 8.0f, juce::Colour (0xff1b1e20), cy + 8.0f);
    face.addColour (0.45, juce::Colour (0xff222629));
    g.setGradientFill (face);
    g.fillEllipse (cx - 7.45f, cy - 7.45f, 14.9f, 14.9f);

    // The rim stroke fades from a faint light top to a dark bottom.
    auto rim = juce::ColourGradient::vertical (juce::Colour (0xffa2afb6).withAlpha (0.15f), cy - 8.0f,
                                               juce::Colours::black.withAlpha (0.5f), cy + 8.0f);
    rim.addColour (0.75, juce::Colour (0xff8b999f).withAlpha (0.07f));
    g.setGradientFill (rim);
    g.drawEllipse (cx - 7.8f, cy - 7.8f, 15.6f, 15.6f, 0.45f);

    // The inner lamp always uses the weaker, non-strong glow.
    drawGemLamp (g, centre, 3.6f, level, false, colour);
}
} // namespace kelvane
