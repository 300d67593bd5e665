/*
 * Paints the button as a bar segment. Its icon is fitted, aspect kept, into a 14 by 10 box at the
 * centre, in the accent colour while down and the muted text colour otherwise.
 */
#include "controls/IconButton.h"

#include "look/BarSegment.h"
#include "look/Palette.h"

IconButton::IconButton (const juce::String& name) : juce::Button (name)
{
}

void IconButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    kelvane::drawBarSegment (g, bounds, 4.8f, roundLeft, roundRight, down);

    // Transforms a copy of the icon, so the stored icon keeps its own coordinates from one paint
    // to the next.
    auto path = icon;
    const auto centre = bounds.getCentre();
    path.applyTransform (path.getTransformToScaleToFit ({ centre.x - 7.0f, centre.y - 5.0f, 14.0f, 10.0f }, true));
    g.setColour (down ? kelvane::palette::accent : kelvane::palette::textMuted);
    if (filled)
        g.fillPath (path);
    else
        g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
