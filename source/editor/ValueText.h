#pragma once

#include "processor/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

class DelayProcessor;

namespace kelvane
{
// Exactly `decimals` digits after the point (none for 0).
juce::String fixedPoint (double value, int decimals);

// The readout for the parameter the panel follows ("time" for whichever of
// the delay time and the note division is in use), with its unit. Empty when
// there is nothing to show.
juce::String readoutText (DelayProcessor& processor, const juce::String& screenParameter);
} // namespace kelvane
