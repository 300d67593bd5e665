#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvane
{
// One segment of the preset bar (also the bypass chip and the icon buttons):
// a recessed base with a raised face. Only the ends of a bar are rounded;
// sides that meet a neighbour get a divider on the right and a faint
// highlight on the left instead.
void drawBarSegment (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                     bool roundLeft, bool roundRight, bool active);
} // namespace kelvane
