#pragma once

#include "processor/DelayProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One processor for the whole fuzzing run, prepared like a host would, so each
// input costs its parse and a short block rather than 18 MB of fresh lines.
inline DelayProcessor& fuzzedProcessor()
{
    static const juce::ScopedJuceInitialiser_GUI juce;
    static DelayProcessor processor;
    static const bool prepared = [] {
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
        return true;
    }();
    juce::ignoreUnused (prepared);
    return processor;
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
