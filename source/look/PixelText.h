#pragma once

#include "look/PixelLayer.h"

#include <juce_graphics/juce_graphics.h>

namespace kelvane
{
// One line of the regular face drawn straight onto a picture's pixels:
// hinted at the size it lands on the device and placed on whole pixels, so
// that small captions keep their stems apart at 1x, where outlines filled at
// fractional positions blur letters into one another ("M" into "N").
// Heights, kerning and areas are in design units; `scale` is the picture's
// pixels per unit. Placement follows Graphics::drawText: the line's advance
// width is justified in the area and its ascent plus descent centred.
struct PixelTextLine
{
    juce::String text;
    float height = 10.0f;
    float extraKerning = 0.0f;   // a fraction of the height, added after every glyph
    juce::Rectangle<float> area;
    juce::Justification justification = juce::Justification::centred;
    juce::Colour colour;
};

void drawPixelText (juce::Image& picture, float scale, const PixelTextLine& line);
// The same through a context whose device pixels the grid describes.
void drawPixelText (juce::Graphics& g, const PixelGrid& grid, const PixelTextLine& line);
} // namespace kelvane
