#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvane
{
// The sunken groove of sliders and switches: a dark pill with an inner
// shadow along its upper and left edges and a faint rim light below.
void drawRecessedSlot (juce::Graphics&, juce::Rectangle<float> area);
} // namespace kelvane
