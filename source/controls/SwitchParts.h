#pragma once

#include <juce_graphics/juce_graphics.h>

// Pieces the slide switches share: the soft shadow under a lever and the
// engraved position labels.
namespace kelvane::switchParts
{
// Three faint layers under a lever rectangle; `unit` scales offsets and corners.
void drawLeverShadow (juce::Graphics&, juce::Rectangle<float> lever, float unit);

// A one-line text as an outline laid out in the area; a
// `minimumHorizontalScale` of 1 keeps the glyphs unsqueezed, 0 lets the
// framework squeeze them by its default amount.
juce::Path labelPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                      juce::Justification justification, float minimumHorizontalScale);

// The selected label glows (three rounded strokes) and takes the active
// colour; the others are plain.
void drawLabel (juce::Graphics&, const juce::Path& label, bool active, juce::Colour activeColour,
                juce::Colour inactiveColour, juce::Colour glow);
} // namespace kelvane::switchParts
