#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvane
{
// How a context's units meet the device's pixels: device = offset + scale x unit.
struct PixelGrid
{
    float scale = 1.0f;
    juce::Point<float> offset;

    // The point moved onto the nearest pixel corner.
    juce::Point<float> snap (juce::Point<float> p) const;

    // The grid `component` is painted on in this context.
    static PixelGrid of (juce::Graphics& g, const juce::Component& component);
};

// Draws a picture made at the device's pixel size as a plain copy of its
// pixels, centred on the pixel corner nearest to `centre` (in the context's
// units): the renderer then blends it without resampling.
void drawOnPixels (juce::Graphics& g, const PixelGrid& grid, const juce::Image& image, juce::Point<float> centre);

// A picture of a component's unchanging parts, kept on the device's pixel
// grid: painted once per pixel scale (or when its owner marks it stale) and
// afterwards only copied. It is painted with the component's sub-pixel offset
// on the device, so the copy lands on whole pixels and shows what painting
// directly would have shown.
class PixelLayer
{
public:
    // Paints the layer with `paint` (in the component's own units) when it is
    // missing, stale or made for another scale or offset, then draws it.
    void draw (juce::Graphics& g, const juce::Component& owner,
               const std::function<void (juce::Graphics&, const PixelGrid&)>& paint);

    void markStale() { stale = true; }

    // The layer as last painted, on the device's pixels with the component's sub-pixel offset.
    const juce::Image& picture() const { return image; }

private:
    juce::Image image;
    float scale = 0.0f;
    juce::Point<float> offset;
    bool stale = true;
};

// Where the component's origin falls inside a device pixel, for a context of
// the given physical pixel scale: the top-level component's origin lies on a
// whole pixel.
juce::Point<float> subPixelOffset (const juce::Component& component, float physicalScale);
} // namespace kelvane
