/*
 * Paints the round lamp toggle in a 112-unit design square, scaled to the component's smaller side
 * and centred. The fade `level` from FadingToggleButton blends the grey base picture into the lit
 * picture, sinks the lamp slightly and shifts the caption from dark to warm white. setImages
 * builds both FilteredPictures, deriving the grey one with coolGrey when no unlit picture is
 * valid. The clickable area is a circle of radius 45/112 of that smaller side.
 */
#include "controls/NaturalAmberLockButton.h"

#include "controls/SwitchParts.h"

#include <cmath>

namespace skin
{
namespace
{
    constexpr double fadeTimeConstantMs = 45.0;
    constexpr float designSize = 112.0f;

    juce::uint8 coolGreyLevel (juce::Colour c)
    {
        // Rec. 709 luma weights, giving a luminance from 0 to 1.
        const double lum = (0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue()) / 255.0;
        // A steep curve that keeps the result dark: black maps to 6, mid grey (0.5) to about 24,
        // and white to 111.
        return (juce::uint8) juce::jlimit (0, 255, (int) std::nearbyint (std::pow (lum, 5.0) * 74.0 + lum * 31.0 + 6.0));
    }
} // namespace

NaturalAmberLockButton::NaturalAmberLockButton (const juce::String& caption)
    : FadingToggleButton (caption, fadeTimeConstantMs)
{
}

juce::Image NaturalAmberLockButton::coolGrey (const juce::Image& source)
{
    // Converting to ARGB lets the alpha be kept per pixel, and duplicateIfShared keeps the writes
    // out of any other Image sharing the same pixel data.
    auto image = source.convertedToFormat (juce::Image::ARGB);
    image.duplicateIfShared();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            const auto v = coolGreyLevel (c);
            // The blue is two levels above red and green for the cool tint, capped at 255 so the
            // byte cannot wrap.
            const auto blue = (juce::uint8) (v >= 253 ? 255 : v + 2);
            pixels.setPixelColour (x, y, juce::Colour (v, v, blue, c.getAlpha()));
        }
    }
    return image;
}

void NaturalAmberLockButton::setImages (juce::Image lit, juce::Image unlit)
{
    litImage = kelvane::FilteredPicture (lit);
    baseImage = kelvane::FilteredPicture (unlit.isValid() ? unlit : coolGrey (lit));
    setLevel (targetLevel());
}

bool NaturalAmberLockButton::hitTest (int x, int y)
{
    const auto bounds = getLocalBounds().toFloat();
    // A 112-square component gets radius 45, slightly beyond the 44 radius of the drawn lamp.
    const float radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * (45.0f / designSize);
    return bounds.getCentre().getDistanceFrom ({ (float) x, (float) y }) <= radius;
}

void NaturalAmberLockButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const float size = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const juce::Point<float> origin (bounds.getCentreX() - size / 2.0f, bounds.getCentreY() - size / 2.0f);
    const auto pixels = kelvane::PixelGrid::of (g, *this);
    // The same grid in the design's units.
    const kelvane::PixelGrid grid { pixels.scale * size / designSize, pixels.offset + origin * pixels.scale };
    // From here on all coordinates are in design units.
    g.addTransform (juce::AffineTransform::scale (size / designSize).translated (origin));

    // A pressed lamp sinks 0.85 at once. Otherwise it sinks with the fade, up to 0.28 when fully
    // lit.
    const float top = 12.0f + (down ? 0.85f : level * 0.28f);
    const juce::Rectangle<float> lamp (12.0f, top, 88.0f, 88.0f);

    g.setColour (juce::Colours::black.withAlpha (0.65f));
    // A dark rim 0.7 larger on each side and raised 0.7, so it shows mostly above the lamp.
    g.fillEllipse (11.3f, top - 0.7f, 89.4f, 89.4f);

    {
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path circle;
        circle.addEllipse (lamp);
        g.reduceClipRegion (circle);
        // Fully lit, the lamp's picture covers its grey one.
        if (baseImage.isValid() && ! (level >= 1.0f && litImage.isValid()))
        {
            g.setOpacity (1.0f);
            baseImage.drawOnPixels (g, grid, lamp);
        }
        else if (! baseImage.isValid())
        {
            g.setColour (juce::Colour (0xff242527));
            g.fillEllipse (lamp);
        }
        if (level > 0.0f && litImage.isValid())
        {
            // The white colour's alpha sets the picture's opacity, so the lit picture fades in
            // over the base.
            g.setColour (juce::Colours::white.withAlpha (level));
            litImage.drawOnPixels (g, grid, lamp);
        }
        if (down)
        {
            g.setColour (juce::Colours::black.withAlpha (0.07f));
            g.fillEllipse (lamp);
        }
    }

    const auto caption = kelvane::switchParts::labelPath (getButtonText(), font, lamp, juce::Justification::centred, 0.0f);
    // Unlit, the caption gets a faint light lip 0.3 below it, looking engraved. Lit, two amber
    // strokes that grow with the level make it glow.
    if (level <= 0.001f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.055f));
        g.fillPath (caption, juce::AffineTransform::translation (0.0f, 0.3f));
    }
    else
    {
        const juce::PathStrokeType stroke (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (juce::Colour (0xffff9c24).withAlpha (0.14f * level));
        g.strokePath (caption, stroke);
        g.setColour (juce::Colour (0xffffc66a).withAlpha (0.32f * level));
        g.strokePath (caption, juce::PathStrokeType (0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (juce::Colour (0xff09090b).interpolatedWith (juce::Colour (0xfffff0d4), level));
    g.fillPath (caption);
}
} // namespace skin
