#pragma once

#include <juce_graphics/juce_graphics.h>

// The delay-time knob's look: eleven unlit gems for the divisions around a
// pre-rendered sculpted knob, and a lit gem for the selected division.
namespace kelvane
{
void drawTimeKnob (juce::Graphics&, juce::Rectangle<float> square, float angle);
void drawTimeKnobDetent (juce::Graphics&, juce::Point<float> centre, float radius);
} // namespace kelvane
