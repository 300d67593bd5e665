#pragma once

#include <juce_graphics/juce_graphics.h>

// The small glass screens set into the panel are painted in layers: the
// background first, then the display's own content, then glass, inner
// shadow and border on top.
namespace kelvane
{
void drawDisplayBackground (juce::Graphics& g, juce::Rectangle<float> area, float corner);
void drawDisplayGlass (juce::Graphics& g, juce::Rectangle<float> area, float corner);
void drawDisplayInnerShadow (juce::Graphics& g, juce::Rectangle<float> area, float corner, float depth);
void drawDisplayBorder (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour edge);
} // namespace kelvane
