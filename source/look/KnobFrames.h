#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvane
{
constexpr int knobFrameCount = 241;

// How a bank keeps its frames between paints: packed small, and unpacked
// into a whole picture when one is drawn.
struct FrameCodec
{
    std::function<std::vector<juce::uint8> (const juce::Image&)> pack;
    std::function<juce::Image (const std::vector<juce::uint8>&)> unpack;
};

// A knob's square frames, one per 1.5 degrees of turn from -180 to +180:
// what the graphite bank and the time knob share. A frame is rendered the
// first time it is asked for, by the thread that asks, and never again; no
// frame the editor does not show is rendered. The frames last drawn are kept
// unpacked.
class KnobFrames
{
public:
    using Render = std::function<juce::Image (int frame)>;

    KnobFrames (int frameSize, Render render, FrameCodec codec);

    juce::Image getFrame (int index) const;

    // The frame `pixels` device pixels across, so that it is drawn without
    // resampling (see resizedTo). The copies drawn last are kept, up to a
    // fixed amount of memory.
    juce::Image frameAtPixels (int index, int pixels) const;

    // Renders every frame not rendered yet (for measurements and tests).
    void waitForAllFrames() const;
    int getSize() const { return size; }

    // What the frames hold: the packed frames, the unpacked ones kept for
    // drawing and their scaled copies, and what the renderer keeps until the
    // last frame is done.
    size_t memoryBytes (size_t rendererBytes) const;

private:
    juce::Image unpacked (int index) const;

    const int size;
    mutable std::mutex lock;
    mutable Render render;          // released with the last frame
    const FrameCodec codec;
    mutable std::vector<std::vector<juce::uint8>> packed;
    mutable std::vector<bool> rendered;
    mutable int renderedCount = 0;
    struct Copy
    {
        int index, pixels;
        juce::Image image;
    };

    mutable std::list<std::pair<int, juce::Image>> recent; // most recently drawn first
    mutable std::list<Copy> copies;                         // most recently drawn first
    mutable size_t copyBytes = 0;
};

// The codec of frames whose colour is a grey of fixed tint (red and blue a
// fixed fraction of green): green and alpha, two bytes a pixel.
FrameCodec tintedGreyCodec (float redOfGreen, float blueOfGreen);
} // namespace kelvane
