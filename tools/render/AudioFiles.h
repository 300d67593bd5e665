#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

// A UsageError naming the file in its role when it is missing, a folder or unreadable.
void checkReadable (const juce::File& file, const char* role);

// Reads a mono or stereo WAV file; anything else is a RenderError or UsageError.
LoadedAudio readWav (const juce::File& file, const char* role);

// Resamples to `rate` (a copy when the rate already matches).
juce::AudioBuffer<float> resampled (const LoadedAudio& audio, double rate);

// Writes a 32-bit float WAV through a temporary file, so a failed write never
// leaves a half-written file at the destination.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate);

juce::MemoryBlock readWholeFile (const juce::File& file, const char* role);
void writeWholeFile (const juce::File& file, const juce::MemoryBlock& data);
