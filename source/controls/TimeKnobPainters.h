#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The delay-time knob's look: eleven unlit gems for the divisions around a
// pre-rendered sculpted knob, and a lit gem for the selected division.
namespace kelvane
{
void drawTimeKnobGems (juce::Graphics&, juce::Rectangle<float> square);
// The knob is the component painted, which places the frame on its device pixels.
void drawTimeKnob (juce::Graphics&, const juce::Component& knob, juce::Rectangle<float> square, float angle);
void drawTimeKnobDetent (juce::Graphics&, juce::Point<float> centre, float radius);
} // namespace kelvane
