#pragma once

#include "look/RenderThreads.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kelvane
{
// Lettering cut into the panel texture: the texture around and inside an
// outline, relit as chiselled grooves. Rendered at 8 pixels per panel unit,
// drawn at 1/8 scale over the same texture at the same place.
struct CarvedLayer
{
    juce::Image image;          // invalid when nothing was rendered
    float originX = 0.0f, originY = 0.0f;
    float width = 0.0f, height = 0.0f;

    static constexpr float pixelsPerUnit = 8.0f;

    // Places the layer over `area` grown by `margin` on every side; returns
    // the image size that covers it.
    juce::Point<int> cover (juce::Rectangle<float> area, float margin);
};

// `path` is in panel units; `texture` is the panel texture as it is stretched
// over `textureArea`. `boldTail` makes the lettering right of 62 % of its
// width heavier and deeper. Style 0 renders nothing. The work is spread over
// `threads` (1 renders serially; the picture is the same).
void carvePath (CarvedLayer& out, const juce::Path& path, const juce::Image& texture,
                juce::Rectangle<float> textureArea, int carveStyle, bool boldTail, int threads = renderThreadCount());

void drawCarvedLayer (const CarvedLayer&, juce::Graphics&);

// In place, in pixels: every entry becomes its distance to the nearest entry
// that was 0 (3 x 3 chamfer, diagonal 1.414214).
void chamferDistance (std::vector<float>& field, int width, int height);
} // namespace kelvane
