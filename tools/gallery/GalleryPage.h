#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// One picture (or a set of them) the gallery renders. Pages register
// themselves from their own files, so each look has its own page file.
struct GalleryPage
{
    using Render = std::function<void (const juce::File& folder)>;

    GalleryPage (const char* name, Render render);

    static std::vector<GalleryPage*>& all();
    static void writePng (const juce::Image& image, const juce::File& file);

    const char* name;
    Render render;
};
