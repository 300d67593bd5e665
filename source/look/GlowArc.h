#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kelvane
{
// A lit arc is six strokes of one path, from the widest and faintest to the
// narrowest and brightest.
struct GlowLayer
{
    float width;
    juce::Colour colour;
};

using GlowLayers = std::array<GlowLayer, 6>;

// The graphite knobs' glow in their own accent colour.
GlowLayers graphiteGlowLayers (juce::Colour accent);

void strokeGlowLayers (juce::Graphics&, const juce::Path&, const GlowLayers&, float widthScale, float intensity);

// The amber glow of the knobs' travelled arc and of the lock time handle.
// Intensity is clamped to 1; nothing is drawn at or below 0.
void drawAmberGlowArc (juce::Graphics&, const juce::Path& path, float intensity, float widthScale);
} // namespace kelvane
