#include "editor/ValueText.h"

#include "presets/ParsedNumber.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <limits>

namespace kelvane
{
juce::String fixedPoint (double value, int decimals)
{
    return juce::String::formatted ("%.*f", decimals, value);
}

namespace
{
    bool suffixFits (const juce::String& unit, const juce::String& suffix, double& value)
    {
        if (suffix.isEmpty())
            return true;
        if (unit == "hz" && (suffix == "k" || suffix == "khz"))
        {
            value *= 1000.0;
            return true;
        }
        return suffix == unit;
    }

    juce::String withDecimals (float value, int decimals, const char* unit = "")
    {
        return fixedPoint (value, decimals) + unit;
    }
} // namespace

float textToValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    constexpr float refused = std::numeric_limits<float>::quiet_NaN();
    auto parsed = parseNumberWithSuffix (text);
    if (! parsed.valid || ! suffixFits (parameter.getLabel().toLowerCase(), parsed.suffix, parsed.value))
        return refused;
    const auto value = (float) parsed.value;
    return std::isfinite (value) ? value : refused;
}

float textToNormalisedValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto value = textToValue (parameter, text);
    return std::isnan (value) ? value : parameter.convertTo0to1 (value);
}

juce::String readoutText (DelayProcessor& processor, const juce::String& screenParameter)
{
    auto& state = processor.presetState;
    const auto raw = [&] (const char* id) { return state.getRawParameterValue (id)->load(); };

    if (screenParameter == "time")
    {
        if (raw (ids::sync) > 0.5f)
            return state.getParameter (ids::division)->getCurrentValueAsText();
        return withDecimals (raw (ids::delayMs), 1, " ms");
    }
    if (screenParameter == ids::lockTimeOffset)
        return withDecimals (processor.getLockedLoopTimeMs(), 1, " ms");

    auto* value = state.getRawParameterValue (screenParameter);
    if (value == nullptr)
        return {};
    const float v = value->load();
    if (screenParameter == ids::filterEnv)
        return (v > 0.0f ? "+" : "") + withDecimals (v, 2, " oct");
    if (screenParameter == ids::filterHz || screenParameter == ids::lockRing)
        return withDecimals (v, 1, " Hz");
    if (screenParameter == ids::scAttack)
        return withDecimals (v, 1, " ms");
    if (screenParameter == ids::scRelease)
        return withDecimals (v, 0, " ms");
    if (screenParameter == ids::outGain)
        return withDecimals (v, 1, " dB");
    return withDecimals (v, 3);
}
} // namespace kelvane
