/*
 * Turns embedded asset bytes into JUCE objects: SVG bytes are read as UTF-8, parsed as XML and
 * built into a Drawable, PNG bytes go to the image decoders, and the panel texture goes through
 * the image cache.
 */
#include "look/ResourceLoading.h"

#include <AssetData.h>

namespace kelvane
{
juce::String svgText (const void* data, size_t size)
{
    return juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
}

std::unique_ptr<juce::Drawable> drawableFromSvgText (const juce::String& text)
{
    // Text that is not well-formed XML returns a null drawable without building an SVG.
    if (auto xml = juce::XmlDocument::parse (text))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

std::unique_ptr<juce::Drawable> drawableFromSvg (const void* data, size_t size)
{
    return drawableFromSvgText (svgText (data, size));
}

juce::Image imageFromPng (const void* data, size_t size)
{
    return juce::ImageFileFormat::loadFrom (data, size);
}

juce::Image panelTextureImage()
{
    return juce::ImageCache::getFromMemory (AssetData::panel_charcoal_texture_png, AssetData::panel_charcoal_texture_pngSize);
}
} // namespace kelvane
