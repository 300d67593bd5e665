#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class DelayProcessor;

namespace kelvane
{
// The normalised value a typed text means for a parameter that is not a
// choice: a number, optionally followed by the parameter's unit ("k" and
// "khz" mean thousands of hertz). NaN when the text is not acceptable;
// numbers out of range are clamped.
float textToNormalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

// The same reading in the parameter's own units, before clamping to its range.
float textToValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

// Exactly `decimals` digits after the point (none for 0).
juce::String fixedPoint (double value, int decimals);

// The readout for the parameter the panel follows ("time" for whichever of
// the delay time and the note division is in use), with its unit. Empty when
// there is nothing to show.
juce::String readoutText (DelayProcessor& processor, const juce::String& screenParameter);
} // namespace kelvane
