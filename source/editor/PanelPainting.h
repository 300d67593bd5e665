#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The parts of the panel that are not controls, in design units of the
// 495 x 457 panel, and the ballistics of its two level meters.

struct MeterChannel
{
    float level = 0.0f;      // bar level, linear gain
    float peakHold = 0.0f;   // held peak, linear gain
    float holdTime = 0.0f;   // seconds before the held peak starts to fall
    float clipTime = 0.0f;   // seconds the clip lamp stays lit
};

// The bar falls 24 dB per second; the held peak stays a second and then falls
// 12 dB per second; a full-scale peak lights the clip lamp for 1.5 seconds.
void advanceMeter (MeterChannel& channel, float peak, double dt);

// Where a meter drawn into `area` has its scale.
juce::Rectangle<float> meterScaleArea (juce::Rectangle<float> area, bool scaleOnRight);

void drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, bool scaleOnRight, const juce::Font& font,
                     const std::array<MeterChannel, 2>& channels, juce::Colour colour);

void drawEngravedPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float depth, float opacity,
                       float strength);

namespace panel
{
// Gradient surface and texture clipped to the rounded panel.
void paintSurface (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::Image& texture);
void paintVersion (juce::Graphics& g, const juce::Font& font);
void paintSectionTitles (juce::Graphics& g);
// Where the name plate lettering sits when it is drawn without its carving.
juce::Path namePlatePath();
void paintFrequencyScale (juce::Graphics& g, const juce::Font& font);
void paintDividers (juce::Graphics& g);
void paintCaptions (juce::Graphics& g, const juce::Font& font);
} // namespace panel
