#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvane
{
// The normalised value a typed text means for a parameter, read the same way
// in the editor's value entry and in the host's own text field. A number may
// be followed by the parameter's unit: "k" and "khz" mean thousands of hertz,
// "s" means thousands of milliseconds, and "%" turns a plain 0..1 amount into
// hundredths. Switches and choices take their names in any case. NaN when the
// text is not acceptable; numbers out of range are clamped.
float textToNormalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

// The same reading of a number for a parameter that is not a choice, in the
// parameter's own units and before clamping to its range; NaN when refused.
float textToValue (const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace kelvane
