// What opening and running the editor costs, in a fresh process: the first
// editor's construction (which makes the process-wide pictures), a later
// one's, a whole-window repaint at the smallest and largest window sizes,
// and one step of the 30 Hz timer.
//   kelvane-editor-timing [--runs N]

#include "DemoSession.h"
#include "editor/DelayEditor.h"
#include "look/KnobRenderer.h"
#include "look/SculptedTimeKnob.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Wall-clock milliseconds for a single call of the action, measured on the steady clock so system
// time changes cannot skew it.
template <typename Action>
double timeMs (Action&& action)
{
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Summary of repeated timings in milliseconds.
struct Spread
{
    double median, best, worst;
};

// Runs the action `runs` times, sorts the timings and picks the middle one: with 20 runs, index 20
// / 2 = 10, the 11th fastest, so an even count takes the upper of the two middle values.
template <typename Action>
Spread repeat (int runs, Action&& action)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back (timeMs (action));
    std::sort (times.begin(), times.end());
    // runs is at least 3 in this program, so the vector is never empty when front, back and the
    // middle are read.
    return { times[times.size() / 2], times.front(), times.back() };
}

void report (const char* what, double ms)
{
    std::cout << "  " << what << ": " << juce::String (ms, 2) << " ms\n";
}

void report (const char* what, Spread s)
{
    std::cout << "  " << what << ": median " << juce::String (s.median, 3) << " ms (best " << juce::String (s.best, 3)
              << ", worst " << juce::String (s.worst, 3) << ")\n";
}

// The whole window painted as the host would paint it at that size.
void repaintWindow (DelayEditor& editor, juce::Image& target)
{
    juce::Graphics g (target);
    editor.paintEntireComponent (g, true);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // Only the exact form "--runs N" is read, and N is raised to at least 3: "--runs 1" gives 3, a
    // non-number parses as 0 and also gives 3; anything else keeps 20.
    const int runs = argc == 3 && juce::String (argv[1]) == "--runs" ? juce::jmax (3, juce::String (argv[2]).getIntValue()) : 20;

    demo::Session session;
    // The processor has played 2.2 seconds of the demo before any editor exists, so the editor
    // starts from a state with audio in it.
    session.play (2.2);
    auto& processor = session.processor;

    std::cout << "editor construction\n";
    std::unique_ptr<DelayEditor> editor;
    // Timed once only, because the first construction in the process is the one that builds the
    // shared pictures and cannot be repeated.
    report ("cold (first in the process)", timeMs ([&] { editor = std::make_unique<DelayEditor> (processor); }));
    report ("first repaint at 1.2x, knob frames still filling in", timeMs ([&]
    {
        juce::Image image (juce::Image::ARGB, 594, 548, true);
        repaintWindow (*editor, image);
    }));
    // The first editor is destroyed and both frame banks are drained before the repeated
    // measurements, so the warm timings do not include frames still being generated in the
    // background.
    editor.reset();
    kelvane::graphiteFrameBank()->waitForAllFrames();
    kelvane::sculptedTimeKnob()->waitForAllFrames();
    // Each run builds and destroys a complete editor inside the lambda, so both costs land in one
    // sample.
    report ("warm (construction and destruction)", repeat (runs, [&] { DelayEditor another (processor); }));

    editor = std::make_unique<DelayEditor> (processor);
    auto& content = editor->getContent();
    for (const auto& [label, w, h] : { std::tuple { "full repaint at 1.2x (594 x 548)", 594, 548 },
                                       std::tuple { "full repaint at 2.4x (1188 x 1097)", 1188, 1097 } })
    {
        editor->setSize (w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        repaintWindow (*editor, image); // the shadow layer for this scale
        std::cout << "panel\n";
        // Every timed repaint reuses the same image, painting over the previous result rather than
        // a cleared canvas.
        report (label, repeat (runs, [&] { repaintWindow (*editor, image); }));
    }

    std::cout << "timer\n";
    // Ticks get ten times as many samples as the other measurements.
    report ("one tick while audio plays (state only, no painting)", repeat (runs * 10, [&]
    {
        // The peaks are set again before every tick, so each measured tick starts from the same
        // meter input.
        processor.inputPeak[0] = 0.5f;
        processor.outputPeak[1] = 0.5f;
        content.timerCallback();
    }));
    editor->setSize (594, 548);
    juce::Image meters (juce::Image::ARGB, 594, 548, true);
    juce::RectangleList<int> meterLights;
    // The meter light areas are in the content's coordinates; mapping them through its transform
    // and rounding outwards gives whole editor pixels that still cover any partly touched pixel.
    for (const auto& area : KelvaneContent::meterLightsArea())
        meterLights.add (area.toFloat().transformedBy (content.getTransform()).getSmallestIntegerContainer());
    report ("meter lights repaint at 1.2x (what a tick that moves them asks for)", repeat (runs, [&]
    {
        juce::Graphics g (meters);
        // Clipping to the lights confines the paint to the regions a meter-moving tick
        // invalidates, instead of the whole window.
        g.reduceClipRegion (meterLights);
        editor->paintEntireComponent (g, true);
    }));
    return 0;
}
