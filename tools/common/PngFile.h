#pragma once

#include <juce_graphics/juce_graphics.h>

// Writes the picture as a PNG file, replacing what was there; whether it worked.
bool writePngFile (const juce::Image& image, const juce::File& file);
