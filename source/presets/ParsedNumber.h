#pragma once

#include <juce_core/juce_core.h>

namespace kelvane
{
// A leading decimal number and the unit text typed after it ("12.5 ms").
struct ParsedNumber
{
    double value = 0.0;
    juce::String suffix; // trimmed and lower-cased
    bool valid = false;
};

ParsedNumber parseNumberWithSuffix (const juce::String& text);
} // namespace kelvane
