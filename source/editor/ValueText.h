#pragma once

#include "processor/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

class DelayProcessor;

namespace kelvane
{
// Exactly `decimals` digits after the point (none for 0).
juce::String fixedPoint (double value, int decimals);

// At most `decimals` digits after the point, without trailing zeros or a bare point.
juce::String compactValueText (double value, int decimals);

// The readout for the parameter the panel follows ("time" for whichever of
// the delay time and the note division is in use), with its unit. Empty when
// there is nothing to show.
juce::String readoutText (DelayProcessor& processor, const juce::String& screenParameter);

// A parameter's value as a screen reader says it: "on" or "off" for a
// switch, the choice for a choice, a number with the unit for a parameter
// that has one ("375 ms", "-5.6 dB"), and a percentage otherwise ("40 %").
juce::String spokenValueText (const juce::RangedAudioParameter& parameter);
// Whether a typed value has a comma between two digits, where a decimal point belongs.
bool hasDecimalComma (const juce::String& typed);
} // namespace kelvane
