/*
 * Draws the buffer screen and decides, each display frame, how little of it to repaint.
 * onVerticalBlank drops frames that come sooner than minimumFrameIntervalMs and calls onFrame. It
 * then asks changedArea, which reads the processor afresh and eases a copy of the bars. It
 * compares them, quantised to the device's pixels, with what was last painted (shownReading,
 * shownBars, shownPlayheadX). Any change of text, of the empty state or of the bar count repaints
 * everything; otherwise only the runs of bars and the playhead positions that differ are
 * repainted. paint eases the real bars, blends the plot through BufferBars over the under layer's
 * background, lays the over layer on top and records what it drew.
 */
#include "displays/BufferVisualizer.h"

#include "displays/DisplayFrame.h"
#include "displays/DotMatrixText.h"
#include "look/PixelText.h"
#include "look/LookAndFeel.h"
#include "look/Palette.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <tuple>

namespace kelvane
{
namespace
{
    constexpr float frameCorner = 5.0f;
    // The plot's top left in component units. layout leaves 10 units either side and 31 below, so
    // the plot runs from x 10 to w - 10 and from y 24 to h - 31.
    constexpr int plotLeft = 10;
    constexpr int plotTop = 24;

    const juce::Colour barGrey { 0xff9ba1a6 };

    // How strongly a bar at horizontal distance d from the playhead lights
    // up: a Gaussian spot at the playhead and a trail fading out behind it.
    float playheadWeight (float d)
    {
        // d is positive for bars the playhead has already passed. Example: 8 units behind, the
        // spot's 0.14 and the trail's 0.37 give 0.50, while 8 ahead only the spot's 0.14 counts.
        // At 2 behind, 0.88 + 0.24 is clamped to 1.
        const auto spot = std::exp (-d * d / 32.0f);
        const auto trail = d > 0.0f ? (1.0f - std::exp (-d / 4.0f)) * std::exp (-d / 17.0f) * 0.68f : 0.0f;
        return std::min (1.0f, spot + trail);
    }

    // Distance from the playhead wrapped into half a window either side, as
    // the window is one turn of the loop.
    float wrappedDistance (float d, float width)
    {
        // Example: with a 400-unit window, a playhead at 10 and a bar at 390 give d = -380, which
        // becomes 20, so the bar swept just before the wrap still trails.
        if (d > width * 0.5f)
            return d - width;
        if (d < -width * 0.5f)
            return d + width;
        return d;
    }

    juce::String ms (float value, int decimals)
    {
        // Fixed decimals when asked, else the value rounded to whole units.
        return decimals > 0 ? juce::String (value, decimals) : juce::String (juce::roundToInt (value));
    }

    // "1/8." reads 1/8 D, "1/4T" 1/4 T; an offset locked loop reads LOCK.
    juce::String noteValueText (const juce::String& divisionName, bool lockTimed)
    {
        // The lock label wins over any division name. Otherwise the marker is taken to be the
        // name's last character and is replaced by a spaced letter.
        if (lockTimed)
            return "LOCK";
        if (divisionName.containsChar ('.'))
            return divisionName.dropLastCharacters (1) + " D";
        if (divisionName.containsChar ('T'))
            return divisionName.dropLastCharacters (1) + " T";
        return divisionName;
    }

    // Label of grid line index (0 to 3) under a window of spanMs.
    juce::String axisLabel (int index, float spanMs)
    {
        // Only the first and last labels carry the unit. Example: a 90 ms window gives 0 ms, 30.0,
        // 60.0, 90.0 ms; from 100 ms up the decimals drop, so 300 ms gives 0 ms, 100, 200, 300 ms.
        if (index == 0)
            return "0 ms";
        const auto text = ms ((float) index * spanMs / 3.0f, spanMs < 100.0f ? 1 : 0);
        return index == 3 ? text + " ms" : text;
    }

    juce::String decayText (double tailSeconds)
    {
        // An infinite tail shows one glyph alone; a finite one shows a prefix glyph and the length
        // in seconds to one decimal.
        if (std::isinf (tailSeconds))
            return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x89\x88 ")) + juce::String (tailSeconds, 1) + " s";
    }

    juce::Path cornerBrackets (float w, float h)
    {
        // The brackets sit on the plot's corners (x 10 and w - 10, y 24 and h - 31), each arm 5
        // units across and 6 down. Every corner is its own open subpath, so stroking never joins
        // them.
        const float right = w - 10.0f;
        const float bottom = h - 31.0f;
        juce::Path path;
        const auto corner = [&path] (float x1, float y1, float x2, float y2, float x3, float y3)
        {
            path.startNewSubPath (x1, y1);
            path.lineTo (x2, y2);
            path.lineTo (x3, y3);
        };
        corner (15.0f, 24.0f, 10.0f, 24.0f, 10.0f, 30.0f);
        corner (right - 5.0f, 24.0f, right, 24.0f, right, 30.0f);
        corner (10.0f, bottom - 6.0f, 10.0f, bottom, 15.0f, bottom);
        corner (right, bottom - 6.0f, right, bottom, right - 5.0f, bottom);
        return path;
    }

    constexpr float smallTextHeight = 8.5f;

    void drawText (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour,
                   juce::Rectangle<float> area, juce::Justification justification, bool ellipsis = true)
    {
        // Font and colour stay set on the context after the call; ellipsis shortens text that does
        // not fit its area.
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, area, justification, ellipsis);
    }
} // namespace

BufferVisualizer::BufferVisualizer (DelayProcessor& processorIn, LookAndFeel& lookIn)
    : processor (&processorIn),
      look (&lookIn),
      vblank (this, [this] { onVerticalBlank(); })
{
    // The display only shows: clicks go through to whatever lies beneath, for it and for any
    // children.
    setInterceptsMouseClicks (false, false);
}

void BufferVisualizer::setReadoutText (const juce::String& text)
{
    // An unchanged readout costs no repaint.
    if (text == readout)
        return;
    readout = text;
    repaint();
}

//==============================================================================
bool BufferVisualizer::easeBars (std::vector<float>& bars, const BufferSnapshot& snapshot, int plotWidth, double elapsedMs)
{
    // Clamping dt keeps a long stall from snapping bars to their targets in one step. At a 29.5 ms
    // frame, rise is 0.086 and fall 0.66, so a rising bar closes about 91% of its gap per frame
    // and a falling one about 34%.
    const auto dt = juce::jlimit (1.0, 100.0, elapsedMs);
    const auto rise = (float) std::exp (-dt / 12.0);
    const auto fall = (float) std::exp (-dt / 70.0);

    // Bars stand on even columns j, so bar j keeps its level at index j / 2. Resizing keeps
    // existing levels and starts new ones at zero.
    const auto count = (size_t) std::max (0, plotWidth / 2 + 1);
    if (bars.size() != count)
        bars.resize (count, 0.0f);

    bool showing = false;
    for (int j = 0; j < plotWidth; j += 2)
    {
        // Spreads the snapshot's bins over the plot's width, clamped so rounding never reaches
        // past the last bin.
        const auto bin = juce::jlimit (0, BufferSnapshot::numBins - 1, j * BufferSnapshot::numBins / plotWidth);
        // Lifts quiet peaks and caps them at 1. A peak of 0.25 gives 0.61, and any peak above
        // about 0.51 reaches full height.
        const auto target = std::min (1.0f, std::pow (snapshot.peaks[(size_t) bin], 0.7f) * 1.6f);
        auto& level = bars[(size_t) (j / 2)];
        // An exponential step towards the target, new = target + (old - target) * factor, using
        // the faster rise factor while the bar is below its target.
        level = (level - target) * (level < target ? rise : fall) + target;
        // A bar counts as showing above 0.001, so fully decayed bars let the empty message appear.
        showing = showing || level > 0.001f;
    }
    return showing;
}

//==============================================================================
float BufferVisualizer::parameterValue (const char* id) const
{
    return processor->currentValue (id);
}

BufferVisualizer::Reading BufferVisualizer::read() const
{
    Reading r;
    // Switch parameters read as on above one half.
    r.lockOn = parameterValue (ids::lock) > 0.5f;
    r.syncOn = parameterValue (ids::sync) > 0.5f;
    r.bypassed = parameterValue (ids::bypass) > 0.5f;
    r.playing = processor->hostPlaying.load();
    r.lockMix = processor->publishedLockMix.load();
    // An offset locked loop has a length of its own; otherwise the window is the delay time.
    const bool lockTimed = r.lockOn && parameterValue (ids::lockTimeOffset) != 0.0f;
    const auto spanMs = lockTimed ? processor->getLockedLoopTimeMs() : processor->getDelayTimeMs();

    r.status = r.lockOn ? "LOCKED" : "LIVE";
    // The status lights when not bypassed and either locked or with the host playing.
    r.statusActive = ! r.bypassed && (r.lockOn || r.playing);

    // If the division parameter is not a choice, the cast yields null and an empty name is used.
    auto* division = dynamic_cast<juce::AudioParameterChoice*> (processor->presetState.getParameter (ids::division));
    r.noteValue = noteValueText (division != nullptr ? division->getCurrentChoiceName() : juce::String(), lockTimed);
    r.noteActive = (r.syncOn || lockTimed) && ! r.bypassed;

    // Synced times show whole milliseconds, free ones a tenth.
    r.delayTime = ms (spanMs, r.syncOn ? 0 : 1) + " ms";
    r.tempo = juce::String (processor->hostBpm.load(), 1) + " BPM";
    for (int i = 0; i < 4; ++i)
        r.axis[(size_t) i] = axisLabel (i, spanMs);

    const auto tail = processor->getTailLengthSeconds();
    // An infinite tail marks an endless decay, which paintDecay shows in the accent colour.
    r.endlessTail = std::isinf (tail);
    r.decay = decayText (tail);
    return r;
}

BufferVisualizer::Layout BufferVisualizer::layout() const
{
    Layout l;
    // Example: a 420 by 160 component gives a 400 by 105 plot whose centre line, by integer
    // division, lies at y 52 + 24 = 76.
    l.w = getWidth();
    l.h = getHeight();
    l.plotWidth = l.w - 20;
    l.plotHeight = l.h - 55;
    l.centreY = (l.h - 55) / 2 + 24;
    return l;
}

juce::Font BufferVisualizer::regularFont (float height) const
{
    return juce::Font (look->regularTypeface).withHeight (height);
}

juce::Font BufferVisualizer::mediumFont (float height) const
{
    return juce::Font (look->mediumTypeface).withHeight (height);
}

bool BufferVisualizer::sameReading (const Reading& a, const Reading& b)
{
    const auto tied = [] (const Reading& r)
    {
        // Compares every field as one tuple. lockMix is compared exactly, so any change in the
        // published mix forces a full repaint.
        return std::tie (r.lockOn, r.syncOn, r.bypassed, r.playing, r.statusActive, r.noteActive, r.endlessTail, r.lockMix,
                         r.status, r.noteValue, r.delayTime, r.tempo, r.decay, r.axis);
    };
    return tied (a) == tied (b);
}

juce::RectangleList<int> BufferVisualizer::changedArea()
{
    const auto& snapshot = processor->readLatestSnapshot();
    const auto l = layout();
    const auto r = read();
    // Texts, status and readout live in the over layer across the whole component, so any
    // difference in them repaints everything.
    if (readout != shownReadout || ! sameReading (r, shownReading))
        return getLocalBounds();

    // The bars as the next paint will ease them.
    nextBars = bars;
    // A window of no samples means no bars, and it also guards the division by windowSamples
    // below.
    const bool barsDrawn = snapshot.windowSamples >= 1;
    const bool showing = barsDrawn && easeBars (nextBars, snapshot, l.plotWidth, clock() - lastPaintTime);
    // The empty message appearing or vanishing, or a new bar count after a resize, touches more
    // than the bars, so everything is repainted.
    if (showing != shownShowing || nextBars.size() != shownBars.size())
        return getLocalBounds();

    juce::RectangleList<int> changed;
    const bool playheadOn = r.playing && ! r.bypassed;
    // Example: phase 24000 in a 48000-sample window over a 400-unit plot puts the playhead at 200.
    const auto playX = barsDrawn ? (float) snapshot.phase / (float) snapshot.windowSamples * (float) l.plotWidth : 0.0f;
    const auto nextMark = [&] (int j)
    {
        // With no bars, every mark is the default one, which paint also stores for an empty
        // window, so nothing differs.
        return barsDrawn ? markOf (barShape (l, j, nextBars[(size_t) (j / 2)], playX, playheadOn)) : BarMark {};
    };
    // Runs of neighbouring bars that change become one rectangle each.
    int firstChanged = -1;
    // The loop steps once past the last bar, where differs is forced false, so a run reaching the
    // right edge is still closed.
    for (int j = 0; j < l.plotWidth + 2; j += 2)
    {
        const bool differs = j < l.plotWidth && ! (nextMark (j) == shownBars[(size_t) (j / 2)]);
        if (differs && firstChanged < 0)
            firstChanged = j;
        if (! differs && firstChanged >= 0)
        {
            // The run ends at the previous bar, j - 2.
            changed.add (barExtent (l, firstChanged, j - 2));
            firstChanged = -1;
        }
    }

    // -1 stands for no playhead, the same value that paint records.
    const auto playheadX = playheadOn && showing ? playX : -1.0f;
    // Playheads within the same 1/32 device pixel paint alike. When the marks differ, the old
    // position is repainted to erase it and the new one to draw it.
    if (playheadMark (playheadX) != playheadMark (shownPlayheadX))
        for (const auto x : { playheadX, shownPlayheadX })
            if (x >= 0.0f)
                changed.add (playheadExtent (l, x));
    return changed;
}

void BufferVisualizer::onVerticalBlank()
{
    const auto now = clock();
    // Vertical blanks closer together than the minimum interval are skipped. lastFrameTime starts
    // far in the past, so the first one always counts.
    if (now - lastFrameTime < minimumFrameIntervalMs)
        return;
    lastFrameTime = now;
    // onFrame runs first so that an owner's repaints of this moment join the same screen update.
    if (onFrame != nullptr)
        onFrame();
    // An empty area asks for no repaint at all.
    for (const auto& area : changedArea())
        repaint (area);
}

// Background and grid lie under the bars and glass, text and border over
// them; both change only with the size, the scale or what the text says, so
// they are kept as pixel layers and a frame paints just the bars. A frame
// that repaints only some bars leaves the rest as they are on the screen.
void BufferVisualizer::paint (juce::Graphics& g)
{
    // The device scale is taken from the context here and used by the marks and the plot's grid,
    // so changedArea works with the scale of the last paint.
    pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& snapshot = processor->readLatestSnapshot();
    const auto l = layout();
    const auto r = read();
    // Only a paint whose clip covers the whole component redraws every text, so only then are the
    // reading, readout and showing state recorded below.
    const bool whole = g.getClipBounds().contains (getLocalBounds());
    // A new reading or readout makes the over layer redraw its texts.
    if (! sameReading (r, shownReading) || readout != shownReadout)
        overLayer.markStale();

    {
        // Where bars are drawn, the plot's picture carries the background with them.
        const juce::Graphics::ScopedSaveState state (g);
        // With an empty window the under layer also fills the plot, behind the empty message.
        if (snapshot.windowSamples >= 1)
            g.excludeClipRegion ({ plotLeft, plotTop, std::max (0, l.plotWidth), std::max (0, l.plotHeight) });
        underLayer.draw (g, *this, [this, &l] (juce::Graphics& layer, const PixelGrid&)
        {
            drawDisplayBackground (layer, getLocalBounds().toFloat(), frameCorner);
            paintGrid (layer, l);
        });
    }

    // New marks default to height -1, which no painted bar has, so they count as changed.
    shownBars.resize ((size_t) std::max (0, l.plotWidth / 2 + 1));
    const bool showing = snapshot.windowSamples >= 1 ? paintBars (g, l, r, snapshot) : false;
    paintCornerBrackets (g, l, r.lockOn);
    if (! showing)
        paintEmptyMessage (g, l);

    overLayer.draw (g, *this, [this, &l, &r] (juce::Graphics& layer, const PixelGrid& grid) { paintOverlay (layer, grid, l, r); });

    if (whole)
    {
        // An empty window resets every mark to the default that changedArea yields in that case,
        // and makes all bars differ once samples return.
        if (snapshot.windowSamples < 1)
            std::fill (shownBars.begin(), shownBars.end(), BarMark {});
        shownShowing = showing;
        shownReading = r;
        shownReadout = readout;
    }
}

void BufferVisualizer::paintOverlay (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const
{
    const auto bounds = getLocalBounds().toFloat();
    // Glass and inner shadow go under the texts, and the border over everything.
    drawDisplayGlass (g, bounds, frameCorner);
    drawDisplayInnerShadow (g, bounds, frameCorner, 1.0f);

    paintHeader (g);
    paintStatus (g, grid, l, r);
    paintTimeAxis (g, l, r);
    g.setColour (palette::outline);
    // Separator above the bottom row, inset 9 units at each side.
    g.drawHorizontalLine (l.h - 18, 9.0f, (float) l.w - 9.0f);
    paintBottomRow (g, grid, l, r);

    drawDisplayBorder (g, bounds, frameCorner, palette::outline);
}

void BufferVisualizer::paintGrid (juce::Graphics& g, const Layout& l) const
{
    // Four faint vertical lines at 0, 1/3, 2/3 and the full plot width, where the time axis puts
    // its labels, and one fainter line along the bars' centre.
    g.setColour (palette::textMuted.withAlpha (0.1f));
    for (int i = 0; i <= 3; ++i)
    {
        const auto x = (float) l.plotWidth * (float) i / 3.0f + (float) plotLeft;
        g.drawLine (x, (float) plotTop, x, (float) (l.h - 31), 0.5f);
    }
    g.setColour (palette::textMuted.withAlpha (0.07f));
    g.drawHorizontalLine (l.centreY, (float) plotLeft, (float) (l.w - 10));
}

bool BufferVisualizer::paintBars (juce::Graphics& g, const Layout& l, const Reading& r, const BufferSnapshot& snapshot)
{
    const auto now = clock();
    // Only paint advances the easing. lastPaintTime starts at zero, so the first paint's elapsed
    // time is clamped to 100 ms.
    const bool showing = easeBars (bars, snapshot, l.plotWidth, now - lastPaintTime);
    lastPaintTime = now;

    // Bars blend from translucent grey towards the accent as the lock mix goes from 0 to 1.
    const auto base = barGrey.withAlpha (0.55f).interpolatedWith (palette::accent.withAlpha (0.65f), r.lockMix);
    const bool playheadOn = r.playing && ! r.bypassed;
    const auto playX = (float) snapshot.phase / (float) snapshot.windowSamples * (float) l.plotWidth;
    const auto playheadX = playheadOn && showing ? playX : -1.0f;

    // A fresh picture holds nothing, so every bar and the playhead are drawn into it below.
    const bool fresh = plot.prepare ({ pixelScale, subPixelOffset (*this, pixelScale) },
                                     { plotLeft, plotTop, std::max (0, l.plotWidth), std::max (0, l.plotHeight) });
    // The picture's columns under the bars and the playhead that the repaint covers are drawn again,
    // all of them when the picture is new.
    juce::SparseSet<int> columns;
    const auto addColumns = [this, &columns] (juce::Rectangle<int> extent)
    {
        const auto range = plot.columnsOf ((float) extent.getX(), (float) extent.getRight());
        if (! range.isEmpty())
            columns.addRange (range);
    };
    // Only bars the repaint's clip touches are redrawn and have their marks recorded; the others
    // keep their picture pixels and their recorded marks.
    for (int j = 0; j < l.plotWidth; j += 2)
        if (fresh || g.clipRegionIntersects (barExtent (l, j, j)))
        {
            addColumns (barExtent (l, j, j));
            shownBars[(size_t) (j / 2)] = markOf (barShape (l, j, bars[(size_t) (j / 2)], playX, playheadOn));
        }
    // Both the current and the last painted playhead are included, so the old one is erased.
    for (const auto x : { playheadX, shownPlayheadX })
        if (x >= 0.0f && (fresh || g.clipRegionIntersects (playheadExtent (l, x))))
            addColumns (playheadExtent (l, x));

    for (int i = 0; i < columns.getNumRanges(); ++i)
    {
        const auto range = columns.getRange (i);
        // Each range is restored from the under layer's picture before the bars reaching into it
        // are blended back.
        plot.clearColumns (range, underLayer.picture());
        // Bars reach up to three units left and five right of their place.
        for (int j = std::max (0, ((int) std::floor ((float) range.getStart() / pixelScale) - 8) & ~1); j < l.plotWidth; j += 2)
        {
            // Bars run left to right, so once one starts at or past the range's end, no later bar
            // can touch it.
            if (plot.columnsOf ((float) (j + plotLeft - 3), (float) (j + plotLeft + 5)).getStart() >= range.getEnd())
                break;
            const auto shape = barShape (l, j, bars[(size_t) (j / 2)], playX, playheadOn);
            plot.addBar (range, (float) (j + plotLeft), (float) l.centreY, shape.halfHeight, shape.glow, base, r.lockMix);
        }
        // The playhead is blended after the bars, over them.
        if (playheadX >= 0.0f)
            plot.addPlayhead (range, playheadX + (float) plotLeft);
    }
    plot.draw (g);

    // The recorded playhead changes only when this paint's clip covered it, or covered the old one
    // when none shows now. A partial repaint that missed it keeps the old record for changedArea.
    if (g.clipRegionIntersects (playheadExtent (l, playheadX >= 0.0f ? playheadX : shownPlayheadX)))
        shownPlayheadX = playheadX;
    return showing;
}

BufferVisualizer::BarShape BufferVisualizer::barShape (const Layout& l, int j, float level, float playX, bool playheadOn)
{
    // The distance is taken from a point 0.7 units right of the bar's left edge, wrapped around
    // the window.
    const auto p = playheadOn ? playheadWeight (wrappedDistance (playX - ((float) j + 0.7f), (float) l.plotWidth)) : 0.0f;
    // Half height never drops below 0.6 units, so silent bars stay a sliver, and glow grows with
    // level up to 1/18, so near-silent bars barely light. Example: a plot height of 105 at level
    // 0.5 gives a half height of 26.25 at full weight.
    return { std::max (0.6f, (float) l.plotHeight * level * 0.5f), std::min (1.0f, level * 18.0f) * p };
}

BufferVisualizer::BarMark BufferVisualizer::markOf (BarShape shape) const
{
    // Example: half height 26.25 at scale 2 gives 1680 thirty-seconds of a pixel, and glow 0.5
    // gives 128 (127.5 rounded away from zero). The halo shows only above 0.005.
    return { (int) std::lround (shape.halfHeight * pixelScale * 32.0f), (int) std::lround (shape.glow * 255.0f), shape.glow > 0.005f };
}

int BufferVisualizer::playheadMark (float playX) const
{
    // Example: a playhead at 200 at scale 1.5 gives 9600; -1 means none.
    return playX < 0.0f ? -1 : (int) std::lround (playX * pixelScale * 32.0f);
}

// The bars from the one at j = firstBar to the one at j = lastBar, halos included, within the plot.
juce::Rectangle<int> BufferVisualizer::barExtent (const Layout& l, int firstBar, int lastBar)
{
    // A bar reaches 3 units left of its place and 5 right, and the extent spans the plot's full
    // height.
    return juce::Rectangle<int>::leftTopRightBottom (firstBar + plotLeft - 3, plotTop, lastBar + plotLeft + 5, plotTop + l.plotHeight);
}

juce::Rectangle<int> BufferVisualizer::playheadExtent (const Layout& l, float playX)
{
    const auto x = playX + (float) plotLeft;
    // Whole units, 3 either side of the playhead, rounded outward.
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (x - 3.0f), plotTop, (int) std::ceil (x + 3.0f), plotTop + l.plotHeight);
}

void BufferVisualizer::paintCornerBrackets (juce::Graphics& g, const Layout& l, bool lockOn)
{
    // Brackets are stronger while locked.
    g.setColour (palette::accent.withAlpha (lockOn ? 0.45f : 0.18f));
    g.strokePath (cornerBrackets ((float) l.w, (float) l.h), juce::PathStrokeType (0.7f));
}

void BufferVisualizer::paintEmptyMessage (juce::Graphics& g, const Layout& l) const
{
    // A 120 by 18 box centred in the plot. (w - 140) / 2 + 10 equals plotLeft + (plotWidth - 120)
    // / 2, and (h - 73) / 2 + 24 equals plotTop + (plotHeight - 18) / 2.
    const juce::Rectangle<int> box ((l.w - 140) / 2 + 10, (l.h - 73) / 2 + 24, 120, 18);
    g.setColour (palette::well);
    g.fillRect (box);
    drawText (g, "BUFFER EMPTY", regularFont (9.0f), palette::textMuted, box.toFloat(), juce::Justification::centred);
}

void BufferVisualizer::paintHeader (juce::Graphics& g) const
{
    const auto font = regularFont (8.5f);
    drawText (g, "BUFFER", font, palette::textMuted, { 9, 5, 52, 12 }, juce::Justification::centredLeft);
    drawText (g, "ONE REPEAT", font, palette::textDim, { 66, 5, 85, 12 }, juce::Justification::centredLeft);
}

void BufferVisualizer::paintStatus (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const
{
    // Dim while inactive, accent when locked, green when live and playing.
    const auto colour = ! r.statusActive ? palette::textDim : r.lockOn ? palette::accent : palette::signalGreen;
    const auto left = (float) (l.w - 49);

    g.setColour (colour);
    // The dot sits 5.5 units left of the status text: its x subtracts the text's width at the 0.75
    // scale passed below from the box's right edge at left + 40, so it follows the text's length.
    g.fillEllipse (left + 40.0f - 0.75f * (float) std::max (0, dotMatrixWidth (r.status)) - 5.5f, 9.8f, 2.4f, 2.4f);
    drawDotMatrixText (g, r.status, { left, 5.0f, 40.0f, 12.0f }, colour, r.statusActive, true, 0.75f, grid);
}

void BufferVisualizer::paintTimeAxis (juce::Graphics& g, const Layout& l, const Reading& r) const
{
    const auto font = regularFont (7.0f);
    // Each 64-unit box is placed against its grid line. The first starts at the plot's left, the
    // middle ones centre on their lines (-22 + 32 = 10 = plotLeft), and the last ends at the
    // plot's right (-54 + 64 = 10).
    const std::pair<int, juce::Justification> placements[] {
        { 10, juce::Justification::centredLeft },
        { -22, juce::Justification::centred },
        { -22, juce::Justification::centred },
        { -54, juce::Justification::centredRight },
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto [offset, justification] = placements[i];
        const auto x = juce::roundToInt ((float) l.plotWidth * (float) i / 3.0f) + offset;
        drawText (g, r.axis[(size_t) i], font, palette::textMuted, juce::Rectangle<int> (x, l.h - 31, 64, 12).toFloat(),
                  justification);
    }
}

void BufferVisualizer::paintBottomRow (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r) const
{
    // The row lies 16 units above the bottom and is 14 tall, below the separator at h - 18.
    const auto y0 = (float) (l.h - 16);
    const auto row = [y0] (float x, float width) { return juce::Rectangle<float> (x, y0, width, 14.0f); };

    const auto noteColour = r.noteActive ? palette::accent : palette::textDim;
    drawDotMatrixText (g, r.noteValue, row (9, 46), noteColour, r.noteActive, false, 0.75f, grid);

    g.setColour (palette::outline);
    // Divider between the note value and the delay time.
    g.drawVerticalLine (55, y0 + 3.0f, y0 + 12.0f);

    drawText (g, r.delayTime, mediumFont (10.0f), palette::textPrimary, row (65, 99), juce::Justification::centredLeft);

    // The small words on whole pixels, hinted: outlines at 1x turn "SYNC" into "BYNC".
    const auto small = [&g, &grid] (const juce::String& text, juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification)
    {
        drawPixelText (g, grid, { text, smallTextHeight, 0.0f, area, justification, colour });
    };
    small (r.tempo, r.noteActive ? palette::textMuted : palette::textDim, row (170, 99), juce::Justification::centred);
    small ("SYNC", noteColour, row (269, 35), juce::Justification::centred);
    small ("MS", r.syncOn || r.bypassed ? palette::textDim : palette::textMuted, row (309, 20), juce::Justification::centred);
    // The readout is never shortened with an ellipsis.
    drawText (g, readout, mediumFont (10.0f), palette::textPrimary, row (333, 63), juce::Justification::centred, false);

    paintDecay (g, grid, l, r, y0);
}

void BufferVisualizer::paintDecay (juce::Graphics& g, const PixelGrid& grid, const Layout& l, const Reading& r, float y0) const
{
    const auto font = regularFont (smallTextHeight);
    // The room runs from x 401 to 9 units short of the right edge, w - 410. The value takes its
    // measured width plus 2, capped at the room, and DECAY gets the rest less a gap of up to 5
    // units, right-aligned against the value.
    const auto room = (float) (l.w - 410);
    const auto valueWidth = std::min (room, std::ceil (font.getStringWidthFloat (r.decay)) + 2.0f);
    const auto rest = room - valueWidth;

    drawPixelText (g, grid, { "DECAY", smallTextHeight, 0.0f, { 401.0f, y0, rest - std::min (rest, 5.0f), 14.0f },
                              juce::Justification::centredRight, palette::textMuted });
    drawPixelText (g, grid, { r.decay, smallTextHeight, 0.0f, { 401.0f + rest, y0, valueWidth, 14.0f },
                              juce::Justification::centredRight, r.endlessTail ? palette::accent : palette::textPrimary });
}
} // namespace kelvane
