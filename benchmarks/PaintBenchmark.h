#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Repaints the component into an image of its size times the scale.
inline void paintRepeatedly (benchmark::State& state, juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
    }
}

// The same at the scale the range argument gives, in tenths.
inline void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    paintRepeatedly (state, component, (float) state.range (0) / 10.0f);
}
