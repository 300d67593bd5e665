/*
 * Paints the time knob in three layers. A ring of unlit amber gems sits at each DualModeKnob
 * detent, placed by that detent's fractional position within the square. A sculpted knob frame is
 * chosen by the pointer angle and drawn on device pixels. A single lit gem marks one detent.
 */
#include "controls/TimeKnobPainters.h"

#include "controls/DualModeKnob.h"
#include "controls/Lamps.h"
#include "look/KnobRenderer.h"
#include "look/PixelLayer.h"
#include "look/SculptedTimeKnob.h"

namespace kelvane
{
namespace
{
    const juce::Colour gemAmber { 0xffffad36 };
    constexpr float unlitGemScale = 0.054651f * 0.18f;
} // namespace

void drawTimeKnobGems (juce::Graphics& g, juce::Rectangle<float> square)
{
    const float size = square.getWidth();
    for (const auto& detent : DualModeKnob::detents)
        drawGemLamp (g, { square.getX() + size * detent.x, square.getY() + size * detent.y }, size * unlitGemScale, 0.0f, false, gemAmber);
}

void drawTimeKnob (juce::Graphics& g, const juce::Component& knob, juce::Rectangle<float> square, float angle)
{
    const float size = square.getWidth();
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    const auto grid = PixelGrid::of (g, knob);
    // The frame's pixel width follows the square's width and the grid's device scale. For example,
    // a 100-wide square at scale 2 asks for lround(100 × 0.354089 × 2 × 1.29 × 2) = 183 pixels.
    const int pixels = (int) std::lround (size * 0.354089f * 2.0f * 1.29f * grid.scale);
    drawOnPixels (g, grid, sculptedTimeKnob()->frameAtPixels (frameIndexForPointer (angle), pixels), square.getCentre());
}

void drawTimeKnobDetent (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    drawGemLamp (g, centre, radius * 0.8181819f, 1.0f, true, gemAmber);
}
} // namespace kelvane
