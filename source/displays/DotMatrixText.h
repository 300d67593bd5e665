#pragma once

#include "look/PixelLayer.h"

#include <juce_graphics/juce_graphics.h>

// Status words on the buffer display, in a built-in 5 x 7 dot font: digits,
// "/", the capitals C D E I K L O T V and a space. Anything else shows as
// a question mark.
namespace kelvane
{
// Width of the text in glyph units: 6 per character, 4 per space, less the
// trailing gap; never below 0.
int dotMatrixWidth (const juce::String& text);

// Draws the text vertically centred in the area, from its left edge or up
// to its right edge, at scale units per glyph unit, optionally with a glow.
// The text starts on a corner of the grid's pixels, so that every glyph
// lies on the device pixels the same way at any window scale.
void drawDotMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                        juce::Colour colour, bool glow, bool alignRight, float scale, const PixelGrid& grid = {});
} // namespace kelvane
