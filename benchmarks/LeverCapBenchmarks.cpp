// Cost of the lever cap textures. The editor holds six caps (three lying:
// two slide switches and the envelope slider; three standing: the filter
// switch, the input trim and the lock time handle). Each cap is rendered
// once per process; later controls get copies.

#include "controls/LeverCaps.h"

#include <benchmark/benchmark.h>

namespace
{
void renderCap (benchmark::State& state, bool horizontal)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (kelvane::leverCap::render (horizontal));
}

void BM_LeverCapRenderHorizontal (benchmark::State& state) { renderCap (state, true); }
void BM_LeverCapRenderVertical (benchmark::State& state) { renderCap (state, false); }

// What the editor's six caps would cost if every control rendered its own.
void BM_LeverCapsSixRenderedEach (benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
        {
            benchmark::DoNotOptimize (kelvane::leverCap::render (true));
            benchmark::DoNotOptimize (kelvane::leverCap::render (false));
        }
}

// The six caps of a further editor in the same process: copies only.
void BM_LeverCapsSixFromMemo (benchmark::State& state)
{
    kelvane::makeHorizontalLeverCap();
    kelvane::makeVerticalLeverCap();
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
        {
            benchmark::DoNotOptimize (kelvane::makeHorizontalLeverCap());
            benchmark::DoNotOptimize (kelvane::makeVerticalLeverCap());
        }
}
} // namespace

BENCHMARK (BM_LeverCapRenderHorizontal)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LeverCapRenderVertical)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LeverCapsSixRenderedEach)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LeverCapsSixFromMemo)->Unit (benchmark::kMillisecond);
