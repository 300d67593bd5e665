/*
 * Turns typed text into parameter values. Continuous parameters parse a number with an optional
 * suffix, scaled by a factor chosen from the parameter's lowercased label. Discrete parameters
 * match their own value texts, and switches also take yes/no words. Refused text comes back as
 * NaN.
 */
#include "processor/ParameterText.h"

#include "presets/ParsedNumber.h"

#include <cmath>
#include <limits>
#include <optional>

namespace kelvane
{
namespace
{
    constexpr float refused = std::numeric_limits<float>::quiet_NaN();

    // The factor a typed unit applies to the number; nothing when the unit
    // does not belong to the parameter.
    std::optional<double> unitFactor (const juce::String& unit, const juce::String& suffix)
    {
        // For example, "2.5k" on an Hz parameter gives 2500, "1.2s" on ms gives 1200, and "50%" on
        // an unlabelled parameter gives 0.5.
        if (suffix.isEmpty() || suffix == unit)
            return 1.0;
        if (unit == "hz" && (suffix == "k" || suffix == "khz"))
            return 1000.0;
        if (unit == "ms" && suffix == "s")
            return 1000.0;
        if (unit.isEmpty() && suffix == "%")
            return 0.01;
        return std::nullopt;
    }

    float numberToNormalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        const auto value = textToValue (parameter, text);
        // NaN is passed on as refused instead of being converted.
        return std::isnan (value) ? refused : parameter.convertTo0to1 (value);
    }

    // Switches also take the words and numbers hosts have always sent them.
    float switchWordToNormalisedValue (const juce::String& word)
    {
        if (word == "yes" || word == "true" || word == "1")
            return 1.0f;
        if (word == "no" || word == "false" || word == "0")
            return 0.0f;
        return refused;
    }

    float nameToNormalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        const auto typed = text.trim();
        const auto steps = parameter.getNumSteps();
        for (int i = 0; i < steps; ++i)
        {
            // Steps are spread evenly over 0 to 1; a three-way choice tries 0, 0.5 and 1, matching
            // names without regard to case.
            const auto v = (float) i / (float) (steps - 1);
            if (parameter.getText (v, 1024).equalsIgnoreCase (typed))
                return v;
        }
        // Only switches fall back to words, and they compare in lower case.
        return parameter.isBoolean() ? switchWordToNormalisedValue (typed.toLowerCase()) : refused;
    }
} // namespace

float textToValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto parsed = parseNumberWithSuffix (text);
    const auto factor = unitFactor (parameter.getLabel().toLowerCase(), parsed.suffix);
    if (! parsed.valid || ! factor.has_value())
        return refused;
    const auto value = (float) (parsed.value * *factor);
    // A product that overflows to infinity is refused too.
    return std::isfinite (value) ? value : refused;
}

float textToNormalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // Switches and choices are both discrete, so both go by name.
    return parameter.isDiscrete() ? nameToNormalisedValue (parameter, text) : numberToNormalisedValue (parameter, text);
}
} // namespace kelvane
