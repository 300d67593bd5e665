#pragma once

#include "displays/BufferBars.h"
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
// display feed while painting. The vertical blank is its clock: it takes a
// frame at most every 29.5 ms (30 to 34 times a second at common refresh
// rates, and with the framework's 100 Hz stand-in) and repaints only what the
// frame would change on the device's pixels: the bars and the playhead that
// moved, or everything when a text or the status changed.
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

    // What a repaint now would change: nothing, the bars and playhead that moved, or everything.
    juce::RectangleList<int> changedArea();

    static constexpr double minimumFrameIntervalMs = 29.5;

    // Called at each frame, before the display repaints what changed, so that an owner's repaints
    // of the same moment reach the screen in the same update.
    std::function<void()> onFrame;

    // Milliseconds on a monotonic clock; replaceable so the easing can be
    // driven by a known frame time.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    // Where the plot sits in the current bounds.
    struct Layout
    {
        int w = 0, h = 0, plotWidth = 0, plotHeight = 0, centreY = 0;
    };

    // How one bar is drawn: its half height and how strongly the playhead lights it.
    struct BarShape
    {
        float halfHeight = 0.0f, glow = 0.0f;
    };

    // A shape as the device's pixels show it: half height in 1/32 pixel, glow in the 8-bit colour
    // steps it mixes into, and whether its halo is drawn. Equal marks paint the same pixels.
    struct BarMark
    {
        int height = -1, glow = -1;
        bool halo = false;
        bool operator== (const BarMark& other) const { return height == other.height && glow == other.glow && halo == other.halo; }
    };

    juce::String readout;
    DelayProcessor* processor;
    LookAndFeel* look;
    juce::VBlankAttachment vblank;
    std::vector<float> bars;
    double lastPaintTime = 0.0;
    double lastFrameTime = -1.0e9;
    // What the screen shows: the reading, the readout and whether bars show as of the last paint
    // that covered everything, and each bar and the playhead (its x, or -1 when none) as last painted.
    Reading shownReading;
    juce::String shownReadout;
    bool shownShowing = false;
    std::vector<BarMark> shownBars;
    float shownPlayheadX = -1.0f;
    float pixelScale = 1.0f;
    std::vector<float> nextBars;
    PixelLayer underLayer, overLayer;
    BufferBars plot;

    float parameterValue (const char* id) const;
    Layout layout() const;
    juce::Font regularFont (float height) const;
    juce::Font mediumFont (float height) const;

    void onVerticalBlank();
    void paintOverlay (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const;
    void paintGrid (juce::Graphics& g, const Layout& l) const;
    bool paintBars (juce::Graphics& g, const Layout& l, const Reading& r, const BufferSnapshot& snapshot);
    static BarShape barShape (const Layout& l, int j, float level, float playX, bool playheadOn);
    BarMark markOf (BarShape shape) const;
    int playheadMark (float playX) const;
    static juce::Rectangle<int> barExtent (const Layout& l, int firstBar, int lastBar);
    static juce::Rectangle<int> playheadExtent (const Layout& l, float playX);
    static void paintCornerBrackets (juce::Graphics& g, const Layout& l, bool lockOn);
    void paintEmptyMessage (juce::Graphics& g, const Layout& l) const;
    void paintHeader (juce::Graphics& g) const;
    void paintStatus (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const;
    void paintTimeAxis (juce::Graphics& g, const Layout& l, const Reading& r) const;
    void paintBottomRow (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const;
    void paintDecay (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r, float y0) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferVisualizer)
};
} // namespace kelvane
