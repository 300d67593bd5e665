/*
 * Keeps pictures aligned to device pixels. PixelGrid maps context units to the device as offset
 * plus scale times unit. subPixelOffset measures where a component's origin falls inside a pixel,
 * through the top-level component. PixelLayer paints its picture at device resolution with that
 * offset built in, then draws it back through the inverse transform, and drawOnPixels puts a
 * finished image's corner on a whole pixel.
 */
#include "look/PixelLayer.h"

#include <cmath>

namespace kelvane
{
juce::Point<float> PixelGrid::snap (juce::Point<float> p) const
{
    const auto device = offset + p * scale;
    // Maps to the device, rounds and maps back; with scale 2 and offset 0.5, x = 3.1 goes to 6.7,
    // then 7, then 3.25.
    return (juce::Point<float> (std::nearbyint (device.x), std::nearbyint (device.y)) - offset) / scale;
}

PixelGrid PixelGrid::of (juce::Graphics& g, const juce::Component& component)
{
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    return { physical, subPixelOffset (component, physical) };
}

void drawOnPixels (juce::Graphics& g, const PixelGrid& grid, const juce::Image& image, juce::Point<float> centre)
{
    const auto device = grid.offset + centre * grid.scale;
    // The corner, not the centre, is rounded, so every image pixel lands on a device pixel; a
    // device centre of 10 and a width of 4 give corner 8.
    const juce::Point<float> corner (std::nearbyint (device.x - 0.5f * (float) image.getWidth()),
                                     std::nearbyint (device.y - 0.5f * (float) image.getHeight()));
    g.drawImageTransformed (image, juce::AffineTransform::translation (corner - grid.offset).scaled (1.0f / grid.scale));
}

juce::Point<float> subPixelOffset (const juce::Component& component, float physicalScale)
{
    const auto* top = component.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&component, juce::Point<float>());
    // The length of one component unit in top-level units, so scale transforms between the
    // component and the top level are folded in.
    const float unit = (top->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)) - origin).getDistanceFromOrigin();
    // A collapsed transform gives no usable unit, so the offset falls back to zero rather than
    // dividing by it.
    if (unit <= 0.0f)
        return {};
    const auto device = origin * (physicalScale / unit);
    // For example, origin 10.3 at physical scale 1.5 and unit 1 lies at 15.45 device pixels, which
    // keeps 0.45.
    return { device.x - std::floor (device.x), device.y - std::floor (device.y) };
}

void PixelLayer::draw (juce::Graphics& g, const juce::Component& owner, const std::function<void (juce::Graphics&, const PixelGrid&)>& paint)
{
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto shift = subPixelOffset (owner, physical);
    // The shift is added so the last partly covered pixel is included: a width of 100, scale 1.5
    // and shift 0.45 give 151.
    const int width = (int) std::ceil ((float) owner.getWidth() * physical + shift.x);
    const int height = (int) std::ceil ((float) owner.getHeight() * physical + shift.y);

    if (stale || physical != scale || shift != offset || image.getWidth() != width || image.getHeight() != height)
    {
        // jmax keeps the image valid for an empty component, and the image starts cleared.
        image = juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics layer (image);
        layer.addTransform (juce::AffineTransform::scale (physical).translated (shift));
        paint (layer, { physical, shift });
        scale = physical;
        offset = shift;
        stale = false;
    }

    const juce::Graphics::ScopedSaveState state (g);
    // Within the saved state, the cached picture is drawn at full opacity whatever opacity the
    // caller had set.
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, juce::AffineTransform::translation (-shift).scaled (1.0f / physical));
}
} // namespace kelvane
