#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvane
{
// The frames of a pre-rendered knob, rendered by worker threads in the
// background so that an editor can open before all of them exist. A frame
// asked for before it is done is rendered at once by the asking thread, so
// nothing paints before its picture exists, and a frame's pixels never
// depend on who rendered it.
class BackgroundFrames
{
public:
    using Render = std::function<juce::Image (int frame)>;

    // With one thread every frame is rendered here, before this returns.
    BackgroundFrames (int count, int threads, Render render);
    ~BackgroundFrames();

    juce::Image get (int frame);
    void waitForAll();
    int size() const { return (int) frames.size(); }

private:
    enum State { pending, claimed, done };

    static void yieldToForeground();
    bool claim (int frame);
    void renderClaimed (int frame);
    void publish (int frame, juce::Image image);
    void waitFor (int frame);
    void work();
    std::shared_ptr<const Render> currentRenderer();

    std::shared_ptr<const Render> render;   // released with the last frame
    std::vector<juce::Image> frames;
    std::unique_ptr<std::atomic<int>[]> states;
    std::atomic<int> nextFrame { 0 };
    std::atomic<bool> stopping { false };
    int finishedCount = 0;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> workers;
};

constexpr int knobFrameCount = 241;

// A knob's square frames, one per 1.5 degrees of turn from -180 to +180,
// rendered in the background; what the graphite bank and the time knob share.
class KnobFrames
{
public:
    KnobFrames (int frameSize, int threads, BackgroundFrames::Render render)
        : size (frameSize), frames (knobFrameCount, threads, std::move (render)) {}

    juce::Image getFrame (int index) const { return frames.get (index); }

    // The frame for a knob drawn `drawnSize` device pixels across: the rendered
    // frame, or, when that is more than twice as large, an area-averaged copy
    // at the drawn size, made once and kept.
    juce::Image getFrame (int index, float drawnSize) const;

    void waitForAllFrames() const { frames.waitForAll(); }
    int getSize() const { return size; }

private:
    const int size;
    mutable BackgroundFrames frames;
    mutable std::mutex scaledLock;
    mutable std::map<int, std::vector<juce::Image>> scaled; // by drawn size in pixels
};
} // namespace kelvane
