#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Painting into a fresh transparent image and comparing the results.
namespace testimages
{
template <typename Paint>
juce::Image paint (int width, int height, Paint&& painter, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return image;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The bounds of all pixels with any coverage; empty when nothing was drawn.
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> within = {})
{
    if (within.isEmpty())
        within = image.getBounds();
    juce::Rectangle<int> ink;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

// How many pixels of the image, or of the area within it, the test matches.
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& matches,
                        juce::Rectangle<int> within = {})
{
    if (within.isEmpty())
        within = image.getBounds();
    int count = 0;
    for (int y = within.getY(); y < within.getBottom(); ++y)
        for (int x = within.getX(); x < within.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}
} // namespace testimages
