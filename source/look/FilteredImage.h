#pragma once

#include "look/PixelLayer.h"

#include <juce_graphics/juce_graphics.h>

namespace kelvane
{
// The picture shrunk to the given size by averaging the area of the source
// each new pixel covers (every source pixel counted by its covered fraction).
// The renderer filters only bilinearly, which aliases a picture drawn at less
// than half its size; such pictures are drawn from a copy made here instead.
juce::Image areaAveraged (const juce::Image& source, int width, int height);

// The picture at exactly `width` x `height` pixels, to be drawn without
// resampling: itself at its own size, area-averaged when smaller, filtered
// bilinearly when larger.
juce::Image resizedTo (const juce::Image& source, int width, int height);

// Whether a picture `sourceSize` pixels across, drawn `drawnSize` device pixels across, needs such a copy.
bool needsAreaAverage (int sourceSize, float drawnSize);

// Draws the picture stretched to `area` like Graphics::drawImage, from an
// area-averaged copy at the device pixel size when it is drawn at less than
// half its size. The copy is made for this one call: for pictures that are
// drawn once per scale, such as those kept in the panel's layers.
void drawImageFiltered (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);
// A picture that is drawn again and again at one size, with its area-averaged
// copy for the size it was last drawn at.
class FilteredPicture
{
public:
    FilteredPicture() = default;
    explicit FilteredPicture (const juce::Image& source) : picture (source) {}

    bool isValid() const { return picture.isValid(); }

    // Like Graphics::drawImage stretched to the area, the alpha channel filled
    // with the current colour when asked.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, bool fillAlphaWithBrush = false);

    // Draws a copy at the area's device pixel size as a plain copy of its
    // pixels, centred on the pixel corner nearest the area's centre.
    void drawOnPixels (juce::Graphics& g, const PixelGrid& grid, juce::Rectangle<float> area);

private:
    juce::Image picture, copy;
};
} // namespace kelvane
