#pragma once

#include "processor/DelayProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One processor for the whole fuzzing run, prepared like a host would, so each
// input costs its parse and a short block rather than 18 MB of fresh lines.
// Both live until the process ends: destroying them from static destructors
// would race the framework's own shutdown of its singletons.
inline DelayProcessor& fuzzedProcessor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = [] {
        auto* p = new DelayProcessor();
        p->setRateAndBufferSizeDetails (48000.0, 64);
        p->prepareToPlay (48000.0, 64);
        return p;
    }();
    juce::ignoreUnused (juce);
    return *processor;
}

// Every parameter's value, in the processor's order.
inline std::vector<float> parameterValues (DelayProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (processor.presetState.getRawParameterValue (
            dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID())->load());
    return values;
}

// Whatever the input did to the parameters, the engine must keep producing finite audio.
inline void processOneBlock (DelayProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, (float) (i % 7) * 0.1f - 0.3f), buffer.setSample (1, i, 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                __builtin_trap();
}
