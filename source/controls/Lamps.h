#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvane
{
// A small glass lamp set into the panel: seat shadow, glass body and rims,
// and, when lit, a glow with a hot core. Level runs 0..1; strong gives the
// larger, brighter glow of an active indicator.
void drawGemLamp (juce::Graphics& g, juce::Point<float> centre, float radius, float level, bool strong, juce::Colour colour);

// A gem lamp of radius 3.6 in a 16-unit bezel; the caller scales the context.
void drawLedLamp (juce::Graphics& g, juce::Point<float> centre, float level, juce::Colour colour);
} // namespace kelvane
