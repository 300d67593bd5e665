// The whole editor after the demo has played: a full repaint of the window at
// the editor's smallest and largest scales (the argument is the scale in
// tenths), and one step of its 30 Hz timer. Construction, cold and warm,
// is timed in a fresh process by kelvane-editor-timing.

#include "DemoSession.h"
#include "PaintBenchmark.h"

#include "editor/DelayEditor.h"
#include "look/KnobRenderer.h"
#include "look/SculptedTimeKnob.h"

namespace
{
void BM_EditorFullRepaint (benchmark::State& state)
{
    demo::Session session;
    session.play (2.2);
    DelayEditor editor (session.processor);
    // Steady state: the process-wide knob frames have finished rendering behind the first editor.
    kelvane::graphiteFrameBank()->waitForAllFrames();
    kelvane::sculptedTimeKnob()->waitForAllFrames();
    // The whole window at the size that shows the panel at that scale, painted
    // as a host paints it, so the panel lies on the device's pixels as it does there.
    const float scale = (float) state.range (0) / 10.0f;
    editor.setSize (juce::roundToInt (495.0f * scale), juce::roundToInt (457.0f * scale));
    paintRepeatedly (state, editor, 1.0f);
}

void BM_EditorTimerTick (benchmark::State& state)
{
    demo::Session session;
    session.play (2.2);
    DelayEditor editor (session.processor);
    auto& content = editor.getContent();
    for (auto _ : state)
    {
        session.processor.inputPeak[0] = 0.5f;
        content.timerCallback();
    }
}
} // namespace

BENCHMARK (BM_EditorFullRepaint)->Arg (12)->Arg (24)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorTimerTick)->Unit (benchmark::kMicrosecond);
