// The buffer display: bar easing, the texts it reads from the processor,
// and the display painted from a processor that has run real blocks.

#include "DesktopWindows.h"
#include "ImageHelpers.h"
#include "ProcessorHarness.h"

#include "displays/BufferVisualizer.h"
#include "look/LookAndFeel.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ids = kelvane::ids;
using kelvane::BufferVisualizer;
using testimages::countPixels;

namespace
{
BufferSnapshot snapshotOf (float peak)
{
    BufferSnapshot s;
    s.peaks.fill (peak);
    s.windowSamples = 48000;
    return s;
}

float easedOnce (float from, float peak, double elapsedMs)
{
    std::vector<float> bars (51, from);
    BufferVisualizer::easeBars (bars, snapshotOf (peak), 100, elapsedMs);
    return bars[10];
}
} // namespace

TEST (BufferBars, EaseInRealTimeWhateverTheRefreshRate)
{
    // A full-scale peak shows as a full bar; bars rise with 12 ms and fall with 70 ms.
    EXPECT_NEAR (easedOnce (0, 1, 12), 1 - std::exp (-1.0f), 1e-6f);
    EXPECT_NEAR (easedOnce (1, 0, 70), std::exp (-1.0f), 1e-6f);
    EXPECT_NEAR (easedOnce (0, 0.25f, 1000), std::min (1.0f, std::pow (0.25f, 0.7f) * 1.6f) * (1 - std::exp (-100.0f / 12)), 1e-6f)
        << "a gap over 100 ms eases as if 100 ms had passed";
    EXPECT_NEAR (easedOnce (0, 1, 0), 1 - std::exp (-1.0f / 12), 1e-6f) << "at least 1 ms per paint";

    // Four frames at 240 Hz move a bar as far as one frame at 60 Hz.
    std::vector<float> fast (51, 0.0f), slow (51, 0.0f);
    for (int frame = 0; frame < 4; ++frame)
        BufferVisualizer::easeBars (fast, snapshotOf (0.5f), 100, 1000.0 / 240.0);
    BufferVisualizer::easeBars (slow, snapshotOf (0.5f), 100, 1000.0 / 60.0);
    EXPECT_NEAR (fast[7], slow[7], 1e-5f);
}

TEST (BufferBars, OneBarEveryTwoPixelsEachReadingItsBin)
{
    BufferSnapshot s;
    s.windowSamples = 1000;
    s.peaks[0] = 1.0f;
    s.peaks[114] = 1.0f;
    std::vector<float> bars;
    EXPECT_TRUE (BufferVisualizer::easeBars (bars, s, 455, 100));
    ASSERT_EQ (bars.size(), 228u);
    EXPECT_GT (bars[0], 0.99f);
    EXPECT_GT (bars[114], 0.99f);   // x 228 reads bin 228 * 228 / 455 = 114
    EXPECT_EQ (bars[1], 0.0f);
    EXPECT_EQ (bars[227], 0.0f);
}

TEST (BufferBars, SilenceAndNarrowDisplaysShowNothing)
{
    std::vector<float> bars;
    EXPECT_FALSE (BufferVisualizer::easeBars (bars, snapshotOf (0.0f), 455, 100));

    // Bars that have sunk to 0.001 or below no longer count.
    bars.assign (228, 0.0015f);
    EXPECT_FALSE (BufferVisualizer::easeBars (bars, snapshotOf (0.0f), 455, 100));

    for (const auto plotWidth : { 0, -2, -20 })
    {
        EXPECT_FALSE (BufferVisualizer::easeBars (bars, snapshotOf (1.0f), plotWidth, 100)) << plotWidth;
        EXPECT_LE (bars.size(), 1u);
    }
}

//==============================================================================
namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

struct Display
{
    explicit Display (const Settings& settings = {}, int width = 475)
    {
        for (const auto& [id, value] : settings)
            harness.set (id, value);
        harness.prepare (48000);
        display.setBounds (0, 0, width, 110);
        display.clock = [this] { return now; };
    }

    // Loud noise into the line, long enough to fill the window.
    void playLoud (double seconds = 0.6)
    {
        harness.run (ProcessorHarness::noise (2, (int) (seconds * 48000), 0.8f));
    }

    void playSilence (double seconds)
    {
        juce::AudioBuffer<float> silence (2, (int) (seconds * 48000));
        silence.clear();
        harness.run (silence);
    }

    juce::Image paint (float scale = 2.0f)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) display.getWidth() * scale)),
                           juce::roundToInt (110 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        display.paint (g);
        return image;
    }

    ProcessorHarness harness;
    kelvane::LookAndFeel look;
    BufferVisualizer display { *harness.processor, look };
    double now = 1000.0;
};

bool isAmber (juce::Colour c)
{
    return c.getRed() > 90 && c.getRed() - c.getBlue() > 50 && c.getRed() > c.getGreen();
}

bool isGreen (juce::Colour c)
{
    return c.getGreen() > 80 && c.getGreen() - c.getRed() > 40;
}

bool isBright (juce::Colour c)
{
    return c.getPerceivedBrightness() > 0.3f;
}

// Areas of the 475 x 110 display, in pixels at scale 2.
const juce::Rectangle<int> plotInterior { 2 * 20, 2 * 27, 2 * 435, 2 * 49 };   // inside the corner brackets
const juce::Rectangle<int> emptyBox { 2 * 177, 2 * 42, 2 * 120, 2 * 18 };
const juce::Rectangle<int> statusArea { 2 * 420, 2 * 5, 2 * 46, 2 * 12 };

juce::Image crop (const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage (area).createCopy();
}
} // namespace

TEST (BufferVisualizer, NoteValueShowsDottedAndTripletDivisionsAndLockForAnOffsetLoop)
{
    const std::pair<Settings, const char*> cases[] {
        { { { ids::division, 5 } }, "1/8 D" },
        { { { ids::division, 2 } }, "1/16 D" },
        { { { ids::division, 4 } }, "1/4 T" },
        { { { ids::division, 1 } }, "1/8 T" },
        { { { ids::division, 6 } }, "1/4" },
        { { { ids::division, 10 }, { ids::sync, 0 } }, "1/1" },
        { { { ids::division, 5 }, { ids::lock, 1 } }, "1/8 D" },   // lock without an offset shows the division
        { { { ids::division, 5 }, { ids::lock, 1 }, { ids::lockTimeOffset, -25 } }, "LOCK" },
        { { { ids::sync, 0 }, { ids::lock, 1 }, { ids::lockTimeOffset, 0.01f } }, "LOCK" },
        { { { ids::lockTimeOffset, 20 } }, "1/8 D" },   // the offset means nothing until locked
    };
    for (const auto& [settings, text] : cases)
    {
        Display d (settings);
        EXPECT_EQ (d.display.read().noteValue, text);
    }
}

TEST (BufferVisualizer, TimeAxisAndDelayTimeFollowTheShownWindow)
{
    struct Case { Settings settings; std::array<const char*, 4> axis; const char* delayTime; };
    const Case cases[] {
        { { { ids::sync, 0 }, { ids::delayMs, 60 } }, { "0 ms", "20.0", "40.0", "60.0 ms" }, "60.0 ms" },
        { {}, { "0 ms", "125", "250", "375 ms" }, "375 ms" },   // 1/8 dotted at 120 BPM
        { { { ids::sync, 0 }, { ids::delayMs, 375 } }, { "0 ms", "125", "250", "375 ms" }, "375.0 ms" },
        { { { ids::lock, 1 }, { ids::lockTimeOffset, -25 } }, { "0 ms", "94", "188", "281 ms" }, "281 ms" },
        { { { ids::sync, 0 }, { ids::delayMs, 1 } }, { "0 ms", "0.3", "0.7", "1.0 ms" }, "1.0 ms" },
    };
    for (const auto& c : cases)
    {
        Display d (c.settings);
        const auto r = d.display.read();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (r.axis[i], c.axis[i]) << c.delayTime << " label " << i;
        EXPECT_EQ (r.delayTime, c.delayTime);
    }
}

TEST (BufferVisualizer, DecayShowsTheTailOrInfinityWhenLocked)
{
    const auto approx = juce::String (juce::CharPointer_UTF8 ("\xe2\x89\x88 "));
    const std::pair<Settings, juce::String> cases[] {
        { {}, approx + "4.2 s" },   // 8 repeats of 375 ms to fall 60 dB at 0.4, plus 1.2 s
        { { { ids::sync, 0 }, { ids::delayMs, 300 }, { ids::feedback, 0 } }, approx + "1.5 s" },
        { { { ids::lock, 1 } }, juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) },
    };
    for (const auto& [settings, text] : cases)
    {
        Display d (settings);
        const auto r = d.display.read();
        EXPECT_EQ (r.decay, text);
        EXPECT_EQ (r.endlessTail, text.length() == 1);
    }
}

TEST (BufferVisualizer, StatusAndNoteValueLightUpOnlyWhenTheyMeanSomething)
{
    struct Case { Settings settings; bool playing; const char* status; bool statusActive, noteActive; };
    const Case cases[] {
        { {}, true, "LIVE", true, true },
        { {}, false, "LIVE", false, true },
        { { { ids::bypass, 1 } }, true, "LIVE", false, false },
        { { { ids::lock, 1 } }, false, "LOCKED", true, true },
        { { { ids::lock, 1 }, { ids::bypass, 1 } }, true, "LOCKED", false, false },
        { { { ids::sync, 0 } }, true, "LIVE", true, false },
        { { { ids::sync, 0 }, { ids::lock, 1 }, { ids::lockTimeOffset, 10 } }, true, "LOCKED", true, true },
    };
    for (const auto& c : cases)
    {
        Display d (c.settings);
        d.harness.playHead.playing = c.playing;
        d.harness.processSilence (512);
        const auto r = d.display.read();
        EXPECT_EQ (r.status, c.status);
        EXPECT_EQ (r.statusActive, c.statusActive) << c.status << " playing " << c.playing;
        EXPECT_EQ (r.noteActive, c.noteActive) << c.status << " playing " << c.playing;
    }
}

TEST (BufferVisualizer, ShowsBufferEmptyBeforeTheFirstSnapshotAndForSilence)
{
    Display fresh;
    const auto empty = fresh.paint();
    EXPECT_EQ (countPixels (empty, isBright, plotInterior.withWidth (emptyBox.getX() - plotInterior.getX())), 0) << "no bars";
    EXPECT_GT (countPixels (empty, isBright, emptyBox), 20) << "the message";

    Display silent;
    silent.harness.processSilence (4800);
    ASSERT_GE (silent.harness.processor->readLatestSnapshot().windowSamples, 1);
    EXPECT_TRUE (testimages::samePixels (crop (silent.paint(), emptyBox), crop (empty, emptyBox)));

    Display loud;
    loud.playLoud();
    const auto playing = loud.paint();
    EXPECT_FALSE (testimages::samePixels (crop (playing, emptyBox), crop (empty, emptyBox)));
    EXPECT_GT (countPixels (playing, isBright, plotInterior), 1000);

    // When the echoes have died away the bars sink and the message returns.
    loud.playSilence (6.0);
    for (int frame = 0; frame < 20; ++frame)
    {
        loud.now += 100;
        loud.paint();
    }
    EXPECT_TRUE (testimages::samePixels (crop (loud.paint(), emptyBox), crop (empty, emptyBox)));
}

TEST (BufferVisualizer, PlayheadGlowsOnlyWhileTheHostPlaysAndBypassIsOff)
{
    struct Case { bool playing; Settings settings; bool glows, green; };
    const Case cases[] {
        { true, {}, true, true },
        { false, {}, false, false },
        { true, { { ids::bypass, 1 } }, false, false },
    };
    for (const auto& c : cases)
    {
        Display d (c.settings);
        d.harness.playHead.playing = c.playing;
        d.playLoud();
        const auto image = d.paint();
        EXPECT_EQ (countPixels (image, isAmber, plotInterior) > 100, c.glows) << "playing " << c.playing;
        EXPECT_GT (countPixels (image, isBright, plotInterior), 1000) << "bars follow the signal";
        EXPECT_EQ (countPixels (image, isGreen, statusArea) > 5, c.green) << "playing " << c.playing;
    }
}

TEST (BufferVisualizer, BarsRiseInRealTime)
{
    // Silence first, so every bar starts at the bottom; then loud audio.
    const auto barInk = [] (double frameMs)
    {
        Display d;
        d.harness.processSilence (4800);
        d.paint();
        d.playLoud();
        d.now += frameMs;
        return countPixels (d.paint(), isBright, plotInterior);
    };
    const auto after4ms = barInk (4);
    const auto after40ms = barInk (40);
    EXPECT_GT (after4ms, 0);
    EXPECT_LT (after4ms * 3, after40ms * 2);
    EXPECT_EQ (barInk (100), barInk (500)) << "a long gap counts as 100 ms";
}

TEST (BufferVisualizer, TwentyUnitsWideOrLessStaysEmpty)
{
    for (const auto width : { 20, 12, 0 })
    {
        Display fresh ({}, width), loud ({}, width);
        loud.playLoud();
        EXPECT_TRUE (testimages::samePixels (loud.paint(), fresh.paint())) << width;
    }
}

TEST (BufferVisualizer, ReadoutTextShowsInTheBottomRow)
{
    Display d;
    d.display.setReadoutText ("0.400");
    const auto first = d.paint();
    d.display.setReadoutText ("0.400");
    EXPECT_TRUE (testimages::samePixels (d.paint(), first));
    d.display.setReadoutText ("0.950");
    EXPECT_FALSE (testimages::samePixels (d.paint(), first));
}

// Frames repaint only the bars and the playhead that moved; the screen they leave behind must be
// the picture a full repaint would show, within what the frames do not count as a change
// (a thirty-second of a pixel in height, one colour step of glow).
TEST (BufferVisualizer, FramesThatRepaintOnlyWhatChangedLeaveTheFullPicture)
{
    constexpr float scale = 2.0f;
    Display d;
    BufferVisualizer full { *d.harness.processor, d.look };
    full.setBounds (d.display.getBounds());
    full.clock = [&d] { return d.now; };

    juce::Image screen (juce::Image::ARGB, 950, 220, true);
    const auto maxDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        int most = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                for (const auto [u, v] : { std::pair { p.getRed(), q.getRed() }, std::pair { p.getGreen(), q.getGreen() },
                                           std::pair { p.getBlue(), q.getBlue() }, std::pair { p.getAlpha(), q.getAlpha() } })
                    most = std::max (most, std::abs ((int) u - (int) v));
            }
        return most;
    };

    int partialFrames = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        // Loud, then quieter, then silence: bars rise, sink and settle while the playhead sweeps.
        const float level = frame < 20 ? 0.8f : frame < 35 ? 0.1f : 0.0f;
        d.harness.run (ProcessorHarness::noise (2, 1600, level, frame + 1));
        d.now += 33.0;

        // The bars ease when painted, so the full display paints when the other one does.
        const auto changed = d.display.changedArea();
        if (changed.isEmpty())
            continue;
        partialFrames += changed.getBounds() != d.display.getLocalBounds() ? 1 : 0;
        for (const auto& area : changed)
            screen.clear ((area.toFloat() * scale).getSmallestIntegerContainer());
        {
            juce::Graphics g (screen);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (changed);
            d.display.paint (g);
        }

        juce::Image fresh (juce::Image::ARGB, 950, 220, true);
        juce::Graphics g (fresh);
        g.addTransform (juce::AffineTransform::scale (scale));
        full.paint (g);
        ASSERT_LE (maxDifference (screen, fresh), 12) << "frame " << frame;
    }
    EXPECT_GT (partialFrames, 30) << "most frames repaint only part of the display";
}

TEST (BufferVisualizer, RepaintsItselfOnTheVerticalBlankWhileOnScreen)
{
    if (! desktopwindows::available())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    Display d;
    d.harness.processSilence (512);
    int paints = 0;
    d.display.clock = [&paints]
    {
        ++paints;
        return juce::Time::getMillisecondCounterHiRes();
    };

    d.display.addToDesktop (0);
    d.display.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    const auto onScreen = paints;
    d.display.removeFromDesktop();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    EXPECT_GT (onScreen, 10) << "about 30 frames expected in half a second";
    EXPECT_LE (paints - onScreen, 1) << "nothing repaints once off screen";
}

// The bars and the playhead are blended from coverage kept per sub-pixel position, not filled shape by
// shape each frame; the display must look as it did when each bar was four filled paths. The pictures in
// tests/data were painted that way, at the editor's scales, with the display off the pixel grid, loud,
// nearly silent and middling stretches in the window, the playhead sweeping, the lock off and on.
TEST (BufferVisualizer, DrawsTheBarsAsTheyLookedPathByPath)
{
    for (const bool lockOn : { false, true })
        for (const auto scale : { 1.2f, 2.4f })
        {
            Display d;
            for (int turn = 0; turn < 2; ++turn)
                for (const auto& [level, seed] : { std::pair { 0.8f, 1 }, { 0.002f, 2 }, { 0.02f, 3 }, { 0.3f, 4 }, { 0.8f, 5 } })
                    d.harness.run (ProcessorHarness::noise (2, 3600, level, seed));
            if (lockOn)
            {
                d.harness.set (ids::lock, 1.0f);
                d.harness.run (ProcessorHarness::noise (2, 43200, 0.1f, 6));
            }
            juce::Component parent;
            parent.setBounds (0, 0, 480, 114);
            parent.addAndMakeVisible (d.display);
            d.display.setTopLeftPosition (3, 2);   // a fraction of a pixel off the grid at both scales

            juce::Image picture (juce::Image::ARGB, juce::roundToInt (480 * scale), juce::roundToInt (114 * scale), true);
            {
                juce::Graphics g (picture);
                g.addTransform (juce::AffineTransform::scale (scale));
                parent.paintEntireComponent (g, false);
            }
            const auto name = juce::String ("buffer-bars-") + (lockOn ? "locked-" : "live-") + juce::String (juce::roundToInt (scale * 10)) + ".png";
            const auto before = juce::ImageFileFormat::loadFrom (juce::File (KELVANE_SOURCE_DIR).getChildFile ("tests/data").getChildFile (name));
            ASSERT_EQ (before.getBounds(), picture.getBounds()) << name;

            // Ends placed to a thirty-second of a pixel move an edge's pixel by a few colour steps at most;
            // over the picture the two differ by well under a step on average. The status row's words
            // below the separator are left out: they are hinted text with legibility tests of their own.
            const auto above = juce::roundToInt ((2 + 114 - 20) * scale);
            int most = 0;
            double sum = 0.0;
            for (int y = 0; y < above; ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                {
                    const auto p = picture.getPixelAt (x, y), q = before.getPixelAt (x, y);
                    for (const auto difference : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                    {
                        most = std::max (most, std::abs (difference));
                        sum += std::abs (difference);
                    }
                }
            EXPECT_LE (most, 8) << name;
            EXPECT_LT (sum / (3.0 * picture.getWidth() * above), 0.3) << name;
        }
}
