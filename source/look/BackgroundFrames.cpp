#include "look/BackgroundFrames.h"

#include "look/FilteredImage.h"

#if JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace kelvane
{
BackgroundFrames::BackgroundFrames (int count, int threads, Render renderIn)
    : render (std::make_shared<const Render> (std::move (renderIn))),
      frames ((size_t) count),
      states (new std::atomic<int>[(size_t) count])
{
    for (int i = 0; i < count; ++i)
        states[(size_t) i] = pending;

    if (threads <= 1)
    {
        work();
        return;
    }

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([this]
        {
            yieldToForeground();
            work();
        });
}

BackgroundFrames::~BackgroundFrames()
{
    stopping = true;
    for (auto& worker : workers)
        worker.join();
}

juce::Image BackgroundFrames::get (int frame)
{
    frame = std::clamp (frame, 0, size() - 1);

    if (states[(size_t) frame].load (std::memory_order_acquire) == done)
        return frames[(size_t) frame];

    if (claim (frame))
    {
        renderClaimed (frame);
        return frames[(size_t) frame];
    }

    // A worker is on it. It gives way to everything else, so rather than wait
    // for it, render the same frame here; whichever finishes first keeps it.
    if (const auto renderer = currentRenderer())
    {
        auto image = (*renderer) (frame);
        publish (frame, image);
        return image;
    }

    waitFor (frame);
    return frames[(size_t) frame];
}

void BackgroundFrames::waitForAll()
{
    for (int i = 0; i < size(); ++i)
    {
        if (claim (i))
            renderClaimed (i);
        else
            waitFor (i);
    }
}

void BackgroundFrames::waitFor (int frame)
{
    std::unique_lock<std::mutex> lock (mutex);
    finished.wait (lock, [this, frame] { return states[(size_t) frame].load (std::memory_order_acquire) == done; });
}

std::shared_ptr<const BackgroundFrames::Render> BackgroundFrames::currentRenderer()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return render;
}

// The workers give way to whatever the editor and the host are doing: frames
// that something waits for are rendered by the thread that waits.
void BackgroundFrames::yieldToForeground()
{
   #if JUCE_LINUX
    setpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid), 10);
   #endif
}

bool BackgroundFrames::claim (int frame)
{
    int expected = pending;
    return states[(size_t) frame].compare_exchange_strong (expected, claimed);
}

void BackgroundFrames::renderClaimed (int frame)
{
    publish (frame, (*currentRenderer()) (frame));
}

// A frame is stored once, by the first thread to finish it; after that it is
// only read.
void BackgroundFrames::publish (int frame, juce::Image image)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (states[(size_t) frame].load (std::memory_order_relaxed) != done)
        {
            frames[(size_t) frame] = std::move (image);
            states[(size_t) frame].store (done, std::memory_order_release);

            // The last frame lets go of what the renderer holds (samples, relief).
            if (++finishedCount == size())
                render.reset();
        }
    }
    finished.notify_all();
}

void BackgroundFrames::work()
{
    for (int frame = nextFrame++; frame < size() && ! stopping; frame = nextFrame++)
        if (claim (frame))
            renderClaimed (frame);
}
juce::Image KnobFrames::getFrame (int index, float drawnSize) const
{
    if (! needsAreaAverage (size, drawnSize))
        return getFrame (index);

    index = std::clamp (index, 0, knobFrameCount - 1);
    const int pixels = (int) std::ceil (drawnSize);
    const std::lock_guard<std::mutex> lock (scaledLock);
    auto& copies = scaled[pixels];
    if (copies.empty())
        copies.resize ((size_t) knobFrameCount);
    auto& copy = copies[(size_t) index];
    if (! copy.isValid())
        copy = areaAveraged (getFrame (index), pixels, pixels);
    return copy;
}
} // namespace kelvane
