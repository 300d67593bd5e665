// Loading the largest preset file read (1 MB, one parameter and some thirty
// thousand entries no parameter knows), on the message thread as a user does.

#include "presets/SafeFiles.h"
#include "processor/DelayProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void LoadLargestPreset (benchmark::State& state)
{
    juce::MemoryOutputStream text;
    text << "<PARAMS>\n  <PARAM id=\"mix\" value=\"0.25\"/>\n";
    for (int i = 0; text.getDataSize() < kelvane::maxTextBytes - 64; ++i)
        text << "  <PARAM id=\"x" << i << "\" value=\"1\"/>\n";
    text << "</PARAMS>\n";

    juce::TemporaryFile file (".kelvanepreset");
    file.getFile().replaceWithData (text.getData(), text.getDataSize());
    DelayProcessor processor;
    for (auto _ : state)
        if (! processor.loadPresetFile (file.getFile()))
            state.SkipWithError ("the preset did not load");
    state.counters["bytes"] = (double) text.getDataSize();
}
} // namespace

BENCHMARK (LoadLargestPreset)->Unit (benchmark::kMillisecond);
