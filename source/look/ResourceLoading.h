#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Turning embedded resources into things that can be drawn. A resource that
// does not parse or decode gives a null drawable or an invalid image.
namespace kelvane
{
std::unique_ptr<juce::Drawable> drawableFromSvgText (const juce::String& svgText);
std::unique_ptr<juce::Drawable> drawableFromSvg (const void* data, size_t size);
juce::String svgText (const void* data, size_t size);

juce::Image imageFromPng (const void* data, size_t size);

// Decoded once and shared through the image cache.
juce::Image panelTextureImage();
} // namespace kelvane
