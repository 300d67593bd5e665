/*
 * Shrinks pictures by box-filter averaging so they don't alias when drawn small. spansFor gives
 * each new pixel's source coverage along one axis, and areaAveraged applies it first across rows,
 * then down columns. drawImageFiltered and FilteredPicture decide from the device pixel size
 * whether a copy is needed; FilteredPicture keeps its last copy and rebuilds it only when the
 * needed size changes.
 */
#include "look/FilteredImage.h"

#include <cmath>
#include <vector>

namespace kelvane
{
namespace
{
// For each of `count` new pixels along an axis of `sourceCount` pixels: the
// source pixels it covers and by how much, the weights summing to 1.
struct Span
{
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> spansFor (int sourceCount, int count)
{
    std::vector<Span> spans ((size_t) count);
    const double step = (double) sourceCount / (double) count;
    for (int i = 0; i < count; ++i)
    {
        // Example: 5 source pixels into 2 gives step 2.5; pixel 0 covers [0, 2.5) with weights
        // 0.4, 0.4, 0.2, and pixel 1 covers [2.5, 5) with 0.2, 0.4, 0.4.
        const double from = i * step, to = (i + 1) * step;
        auto& span = spans[(size_t) i];
        span.first = (int) std::floor (from);
        // s < sourceCount stops rounding in (i + 1) * step from reaching past the last pixel.
        for (int s = span.first; s < sourceCount && s < to; ++s)
            span.weights.push_back ((float) ((std::min (to, (double) s + 1.0) - std::max (from, (double) s)) / step));
    }
    return spans;
}
} // namespace

juce::Image areaAveraged (const juce::Image& source, int width, int height)
{
    // Zero or negative sizes become 1, so there is at least one span in each direction.
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    // ARGB images are premultiplied, so averaging the channels weights colour by coverage, and
    // transparent neighbours don't tint edges.
    const auto input = source.convertedToFormat (juce::Image::ARGB);
    const int sw = input.getWidth(), sh = input.getHeight();
    const auto columns = spansFor (sw, width), rows = spansFor (sh, height);

    // Premultiplied channels, first averaged along each row, then down the columns.
    std::vector<float> across ((size_t) (width * sh * 4));
    {
        const juce::Image::BitmapData in (input, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < width; ++x)
            {
                float sum[4] {};
                const auto& span = columns[(size_t) x];
                for (size_t k = 0; k < span.weights.size(); ++k)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (span.first + (int) k, y));
                    const float w = span.weights[k];
                    sum[0] += w * p->getAlpha();
                    sum[1] += w * p->getRed();
                    sum[2] += w * p->getGreen();
                    sum[3] += w * p->getBlue();
                }
                std::copy (sum, sum + 4, across.begin() + (size_t) ((y * width + x) * 4));
            }
    }

    // Not cleared, because every pixel is written below.
    juce::Image result (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float sum[4] {};
            const auto& span = rows[(size_t) y];
            for (size_t k = 0; k < span.weights.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += span.weights[k] * across[(size_t) (((span.first + (int) k) * width + x) * 4 + c)];
            const auto channel = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v)); };
            const auto alpha = channel (sum[0]);
            auto* p = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            // Colour channels are capped at alpha to keep the premultiplied values valid after
            // rounding.
            p->setARGB (alpha, juce::jmin (alpha, channel (sum[1])), juce::jmin (alpha, channel (sum[2])), juce::jmin (alpha, channel (sum[3])));
        }
    return result;
}

juce::Image resizedTo (const juce::Image& source, int width, int height)
{
    // At the same size the source image itself is returned.
    if (source.getWidth() == width && source.getHeight() == height)
        return source;
    // Only when neither side grows; a picture larger along either side is rescaled instead.
    if (width <= source.getWidth() && height <= source.getHeight())
        return areaAveraged (source, width, height);
    return source.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

bool needsAreaAverage (int sourceSize, float drawnSize)
{
    // Example: 300 pixels drawn 149 across needs a copy; drawn 150 across, it does not.
    return drawnSize > 0.0f && (float) sourceSize > 2.0f * drawnSize;
}

namespace
{
// The device pixel size of the area when the picture needs an area-averaged copy to be drawn there; empty otherwise.
juce::Rectangle<int> averagedSize (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    // The logical size times the context's physical scale gives device pixels; either axis over
    // the limit is enough.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float width = area.getWidth() * scale, height = area.getHeight() * scale;
    if (! needsAreaAverage (image.getWidth(), width) && ! needsAreaAverage (image.getHeight(), height))
        return {};
    return { (int) std::ceil (width), (int) std::ceil (height) };
}
} // namespace

void drawImageFiltered (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    const auto size = averagedSize (g, image, area);
    g.drawImage (size.isEmpty() ? image : areaAveraged (image, size.getWidth(), size.getHeight()), area);
}

void FilteredPicture::draw (juce::Graphics& g, juce::Rectangle<float> area, bool fillAlphaWithBrush)
{
    const auto size = averagedSize (g, picture, area);
    // The copy's bounds start at 0, 0 like size, so it is rebuilt only when the needed pixel size
    // changes.
    if (! size.isEmpty() && copy.getBounds() != size)
        copy = areaAveraged (picture, size.getWidth(), size.getHeight());
    g.drawImage (size.isEmpty() ? picture : copy, area, juce::RectanglePlacement::stretchToFit, fillAlphaWithBrush);
}

void FilteredPicture::drawOnPixels (juce::Graphics& g, const PixelGrid& grid, juce::Rectangle<float> area)
{
    // This shares the one cached copy with draw, so alternating between the two at different sizes
    // rebuilds it each time.
    const juce::Rectangle<int> size (0, 0, (int) std::lround (area.getWidth() * grid.scale), (int) std::lround (area.getHeight() * grid.scale));
    if (copy.getBounds() != size)
        copy = resizedTo (picture, size.getWidth(), size.getHeight());
    kelvane::drawOnPixels (g, grid, copy, area.getCentre());
}
} // namespace kelvane
