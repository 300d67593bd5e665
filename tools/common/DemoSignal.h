#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The built-in demo: a short plucked arpeggio with a soft kick and hats at
// 120 BPM, then silence so the echoes can be heard. The same samples on every run.
namespace demo
{
constexpr double tempoBpm = 120.0;
constexpr double musicSeconds = 4.0;
constexpr double silenceSeconds = 3.0;

juce::AudioBuffer<float> makeDemoSignal (double sampleRate);
} // namespace demo
