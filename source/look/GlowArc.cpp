/*
 * Draws a lit arc as six strokes of one path, widest and faintest first, so each narrower and
 * brighter stroke lands on the haze beneath it. graphiteGlowLayers derives the layers from any
 * accent. drawAmberGlowArc uses a fixed amber set built on its first call. Both end in
 * strokeGlowLayers.
 */
#include "look/GlowArc.h"

namespace kelvane
{
GlowLayers graphiteGlowLayers (juce::Colour accent)
{
    const auto white = juce::Colours::white;
    return { { { 5.2f, accent.withAlpha (0.045f) },
               { 3.5f, accent.withAlpha (0.095f) },
               { 2.1f, accent.interpolatedWith (white, 0.18f).withAlpha (0.24f) },
               { 1.05f, accent.withAlpha (0.95f) },
               { 0.65f, accent.interpolatedWith (white, 0.8f) },
               { 0.28f, white } } };
}

void strokeGlowLayers (juce::Graphics& g, const juce::Path& path, const GlowLayers& layers, float widthScale, float intensity)
{
    // The saved state is restored on return, so the caller's colour survives the setColour call
    // made for each layer.
    const juce::Graphics::ScopedSaveState state (g);
    for (const auto& layer : layers)
    {
        g.setColour (layer.colour.withMultipliedAlpha (intensity));
        g.strokePath (path, juce::PathStrokeType (layer.width * widthScale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void drawAmberGlowArc (juce::Graphics& g, const juce::Path& path, float intensity, float widthScale)
{
    static const GlowLayers amber { { { 5.2f, juce::Colour (0xffe9a13b).withAlpha (0.045f) },
                                      { 3.5f, juce::Colour (0xffe9a13b).withAlpha (0.095f) },
                                      { 2.1f, juce::Colour (0xffffb44e).withAlpha (0.24f) },
                                      { 1.05f, juce::Colour (0xffffc977).withAlpha (0.95f) },
                                      { 0.65f, juce::Colour (0xfffff8e9) },
                                      { 0.28f, juce::Colours::white } } };

    if (intensity < 0.0f)
        return;
    intensity = std::min (intensity, 1.0f);
    // std::min passes a NaN intensity straight through, and these negated comparisons stop it,
    // along with a zero or NaN width.
    if (! (intensity > 0.0f) || ! (widthScale > 0.0f))
        return;

    strokeGlowLayers (g, path, amber, widthScale, intensity);
}
} // namespace kelvane
