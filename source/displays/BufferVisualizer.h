#pragma once

#include "look/PixelLayer.h"
#include "processor/DisplayFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class DelayProcessor;

namespace kelvane
{
class LookAndFeel;

// The screen in the middle of the editor: one window of the loop as a row
// of glowing bars with the playhead sweeping across it, a time axis, the
// LIVE / LOCKED status and a row of readouts. It reads the processor's
// display feed while painting. The vertical blank is its clock: it repaints
// at most every 29.5 ms (30 to 34 times a second at common refresh rates, and
// with the framework's 100 Hz stand-in) and only when the picture would change.
class BufferVisualizer : public juce::Component
{
public:
    BufferVisualizer (DelayProcessor& processor, LookAndFeel& look);

    void paint (juce::Graphics& g) override;

    // The editor's parameter readout, at the right of the bottom row.
    void setReadoutText (const juce::String& text);

    // Moves each bar towards its bin of the snapshot, rising with a 12 ms and
    // falling with a 70 ms time constant, so the motion is the same at any
    // refresh rate. Returns whether any bar still shows.
    static bool easeBars (std::vector<float>& bars, const BufferSnapshot& snapshot, int plotWidth, double elapsedMs);

    // Everything a paint shows besides the bars, as read from the processor.
    struct Reading
    {
        bool lockOn = false, syncOn = false, bypassed = false, playing = false;
        bool statusActive = false, noteActive = false, endlessTail = false;
        float lockMix = 0.0f;
        juce::String status, noteValue, delayTime, tempo, decay;
        std::array<juce::String, 4> axis;
    };

    Reading read() const;
    static bool sameReading (const Reading& a, const Reading& b);

    // Whether a repaint now would show something new; what the vertical blank asks.
    bool wantsRepaint();

    static constexpr double minimumRepaintIntervalMs = 29.5;

    // Milliseconds on a monotonic clock; replaceable so the easing can be
    // driven by a known frame time.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    // Where the plot sits in the current bounds.
    struct Layout
    {
        int w = 0, h = 0, plotWidth = 0, plotHeight = 0, centreY = 0;
    };

    juce::String readout;
    DelayProcessor* processor;
    LookAndFeel* look;
    juce::VBlankAttachment vblank;
    std::vector<float> bars;
    double lastPaintTime = 0.0;
    double lastFrameTime = -1.0e9;
    bool barsMoving = true;
    BufferSnapshot shownSnapshot;
    Reading shownReading;
    juce::String shownReadout;
    PixelLayer underLayer, overLayer;

    float parameterValue (const char* id) const;
    Layout layout() const;
    juce::Font regularFont (float height) const;
    juce::Font mediumFont (float height) const;

    void onVerticalBlank();
    void paintOverlay (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const;
    void paintGrid (juce::Graphics& g, const Layout& l) const;
    bool paintBars (juce::Graphics& g, const Layout& l, const Reading& r, const BufferSnapshot& snapshot);
    static void paintBar (juce::Graphics& g, const Layout& l, int j, float level, float glow, juce::Colour base, float lockMix);
    static void paintPlayhead (juce::Graphics& g, const Layout& l, float x);
    static void paintCornerBrackets (juce::Graphics& g, const Layout& l, bool lockOn);
    void paintEmptyMessage (juce::Graphics& g, const Layout& l) const;
    void paintHeader (juce::Graphics& g) const;
    void paintStatus (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const;
    void paintTimeAxis (juce::Graphics& g, const Layout& l, const Reading& r) const;
    void paintBottomRow (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const;
    void paintDecay (juce::Graphics& g, const Layout& l, const Reading& r, float y0) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferVisualizer)
};
} // namespace kelvane
