#include "controls/TimeKnobPainters.h"

#include "controls/DualModeKnob.h"
#include "controls/Lamps.h"
#include "look/KnobRenderer.h"
#include "look/SculptedTimeKnob.h"

namespace kelvane
{
namespace
{
    const juce::Colour gemAmber { 0xffffad36 };
    constexpr float unlitGemScale = 0.054651f * 0.18f;
} // namespace

void drawTimeKnob (juce::Graphics& g, juce::Rectangle<float> square, float angle)
{
    const float size = square.getWidth();
    for (const auto& detent : DualModeKnob::detents)
        drawGemLamp (g, { square.getX() + size * detent.x, square.getY() + size * detent.y }, size * unlitGemScale, 0.0f, false, gemAmber);

    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const float side = size * 0.354089f * 2.0f * 1.29f;
    const float pixels = side * g.getInternalContext().getPhysicalPixelScaleFactor();
    g.drawImage (sculptedTimeKnob()->getFrame (frameIndexForPointer (angle), pixels),
                 juce::Rectangle<float> (side, side).withCentre (square.getCentre()), juce::RectanglePlacement::stretchToFit);
}

void drawTimeKnobDetent (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    drawGemLamp (g, centre, radius * 0.8181819f, 1.0f, true, gemAmber);
}
} // namespace kelvane
