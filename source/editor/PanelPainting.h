#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/PixelText.h"

#include <array>
#include <vector>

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

// A level meter is drawn in two parts: its face (frame, unlit segments, clip lamp and scale ticks), which
// never changes and goes into the panel's layer, and over it the lights of its two channels (lit segments,
// held peaks, the lit clip lamp). The scale's labels are pixel text (panel::pixelTextLines).
void drawLevelMeterFace (juce::Graphics& g, juce::Rectangle<float> area, bool scaleOnRight);
void drawLevelMeterLights (juce::Graphics& g, juce::Rectangle<float> area, const std::array<MeterChannel, 2>& channels,
                           juce::Colour colour);
// Where the lights of a meter on the area can draw.
juce::Rectangle<float> levelMeterLightsArea (juce::Rectangle<float> area);
// Where a meter drawn into `area` has its scale (ticks, labels and "dBFS").
juce::Rectangle<float> meterScaleArea (juce::Rectangle<float> area, bool scaleOnRight);

void drawEngravedPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float depth, float opacity,
                       float strength);

namespace panel
{
// Gradient surface and texture clipped to the rounded panel.
void paintSurface (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::Image& texture);
void paintSectionTitles (juce::Graphics& g);
// Where the name plate lettering sits when it is drawn without its carving.
juce::Path namePlatePath();
void paintFrequencyScale (juce::Graphics& g, const juce::Font& font);
void paintDividers (juce::Graphics& g);
juce::Rectangle<float> inputMeterArea();
juce::Rectangle<float> outputMeterArea();
// The panel's small text, drawn into its layer on the pixel grid: the version,
// the IN, OUT and GAIN dB captions and the meters' scale labels and unit.
std::vector<kelvane::PixelTextLine> pixelTextLines();
} // namespace panel
