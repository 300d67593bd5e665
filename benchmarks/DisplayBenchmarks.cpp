// Paint time of the two displays at the editor's window scales. The buffer
// display repaints on every vertical blank, so one paint has to fit well
// inside a frame; the filter curve repaints only when its values change.
// Both read a processor that has played into the demo's arpeggio.

#include "DemoSession.h"
#include "PaintBenchmark.h"

#include "displays/BufferVisualizer.h"
#include "displays/FilterCurve.h"
#include "look/LookAndFeel.h"
#include "processor/ParameterLayout.h"

namespace
{
void paintBufferDisplay (benchmark::State& state, bool locked)
{
    demo::Session session;
    session.set (kelvane::ids::feedback, 0.5f);
    session.play (2.2);
    if (locked)
    {
        session.set (kelvane::ids::lock, 1.0f);
        session.play (0.9);
    }

    kelvane::LookAndFeel look;
    kelvane::BufferVisualizer display (session.processor, look);
    display.setBounds (0, 0, 475, 110);
    display.setReadoutText ("0.500");
    paintRepeatedly (state, display);
}

void BM_BufferDisplayLivePaint (benchmark::State& state) { paintBufferDisplay (state, false); }
void BM_BufferDisplayLockedPaint (benchmark::State& state) { paintBufferDisplay (state, true); }

void BM_FilterCurvePaint (benchmark::State& state)
{
    demo::Session session;
    session.set (kelvane::ids::filterType, 1.0f);
    session.set (kelvane::ids::filterHz, 1000.0f);
    session.set (kelvane::ids::filterRes, 0.6f);
    session.play (0.5);

    kelvane::FilterCurve curve (session.processor);
    curve.setBounds (0, 0, 111, 49);
    paintRepeatedly (state, curve);
}
} // namespace

// The argument is the window scale in tenths: 12 is 1.2x, 24 is 2.4x.
BENCHMARK (BM_BufferDisplayLivePaint)->Arg (12)->Arg (24)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BufferDisplayLockedPaint)->Arg (12)->Arg (24)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FilterCurvePaint)->Arg (12)->Arg (24)->Unit (benchmark::kMillisecond);
