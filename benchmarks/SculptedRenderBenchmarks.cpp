// Cost of each offline picture, on one thread and spread over the cores.
//   kelvane-benchmarks --benchmark_filter=Sculpted

#include "look/KnobRenderer.h"
#include "look/SculptedTimeKnob.h"

#include <benchmark/benchmark.h>

namespace
{
// Runs on one thread and on renderThreadCount() threads, two iterations each. Real time is used
// because worker threads' CPU time would not show on the timing thread.
void threadArguments (benchmark::internal::Benchmark* b)
{
    b->Arg (1)->Arg (kelvane::renderThreadCount())->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
}

// A fresh bank every iteration, and waitForAllFrames makes the timing cover the finished render,
// not just the start of it.
void SculptedGraphiteFrameBank (benchmark::State& state)
{
    for (auto _ : state)
        altered::knob::FrameBank (192, (int) state.range (0)).waitForAllFrames();
}
BENCHMARK (SculptedGraphiteFrameBank)->Apply (threadArguments);

// The thread count comes from the benchmark argument; the other two arguments stay fixed.
void SculptedKnobShadowImage (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (kelvane::makeKnobShadowImage (0, 384, (int) state.range (0)));
}
BENCHMARK (SculptedKnobShadowImage)->Apply (threadArguments);

// Built and waited on like the frame bank, so each iteration is one full render of every frame.
void SculptedTimeKnobFrames (benchmark::State& state)
{
    for (auto _ : state)
        skin::graphite::SculptedTimeKnob (256, (int) state.range (0)).waitForAllFrames();
}
BENCHMARK (SculptedTimeKnobFrames)->Apply (threadArguments);

// Only a single-thread run, since no thread argument is passed.
void SculptedKnobWellRing (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (kelvane::makeKnobWellRing (43.8f, 68.0f));
}
BENCHMARK (SculptedKnobWellRing)->Unit (benchmark::kMillisecond);
} // namespace

#include "look/CarvedLogo.h"
#include "look/LogoWordsSvg.h"
#include "look/ResourceLoading.h"

#include <AssetData.h>

namespace
{
// The SVG and images are decoded before the loop, so only the CarvedLogo construction is timed.
void SculptedCarvedLogo (benchmark::State& state)
{
    const auto banner = juce::XmlDocument::parse (kelvane::svgText (AssetData::Logo_banner_svg, AssetData::Logo_banner_svgSize));
    const auto atlas = kelvane::imageFromPng (AssetData::carved_gemstones_png, AssetData::carved_gemstones_pngSize);
    const auto amber = kelvane::imageFromPng (AssetData::logo_carved_amber_png, AssetData::logo_carved_amber_pngSize);
    const auto texture = kelvane::panelTextureImage();
    for (auto _ : state)
        kelvane::CarvedLogo (*banner, atlas, texture, { 0, 0, 495, 457 }, { 12, 5, 205, 35 }, amber,
                             { 34.978241f, 6.557507f, 21.392616f, 22.422955f }, 3);
}
BENCHMARK (SculptedCarvedLogo)->Unit (benchmark::kMillisecond);

// The path is fitted once. Each iteration carves it into a new, empty layer.
void SculptedCarvedNamePlate (benchmark::State& state)
{
    const auto path = kelvane::pathFromSvgFitted (kelvane::logo_words::wordMarkSvg, { 160, 430, 175, 14 });
    const auto texture = kelvane::panelTextureImage();
    for (auto _ : state)
    {
        kelvane::CarvedLayer layer;
        kelvane::carvePath (layer, path, texture, { 0, 0, 495, 457 }, 3, true);
    }
}
BENCHMARK (SculptedCarvedNamePlate)->Unit (benchmark::kMillisecond);
} // namespace
