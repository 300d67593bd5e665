// Cost of each offline picture, on one thread and spread over the cores.
//   kelvane-benchmarks --benchmark_filter=Sculpted

#include "look/KnobRenderer.h"
#include "look/SculptedTimeKnob.h"

#include <benchmark/benchmark.h>

namespace
{
void threadArguments (benchmark::internal::Benchmark* b)
{
    b->Arg (1)->Arg (kelvane::renderThreadCount())->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
}

void SculptedGraphiteFrameBank (benchmark::State& state)
{
    for (auto _ : state)
        altered::knob::FrameBank (192, (int) state.range (0)).waitForAllFrames();
}
BENCHMARK (SculptedGraphiteFrameBank)->Apply (threadArguments);

void SculptedKnobShadowImage (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (kelvane::makeKnobShadowImage (0, 384, (int) state.range (0)));
}
BENCHMARK (SculptedKnobShadowImage)->Apply (threadArguments);

void SculptedTimeKnobFrames (benchmark::State& state)
{
    for (auto _ : state)
        skin::graphite::SculptedTimeKnob (256, (int) state.range (0)).waitForAllFrames();
}
BENCHMARK (SculptedTimeKnobFrames)->Apply (threadArguments);

void SculptedKnobWellRing (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (kelvane::makeKnobWellRing (43.8f, 68.0f));
}
BENCHMARK (SculptedKnobWellRing)->Unit (benchmark::kMillisecond);
} // namespace
