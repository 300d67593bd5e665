/*
 * Turns parameter values into text for the editor: fixed and trimmed decimal numbers, the readout
 * for the parameter the panel follows, the words a screen reader speaks, and a check for commas
 * typed where a decimal point belongs. The readout reads the processor's live raw values and picks
 * a unit and a precision for each parameter id. The spoken text works from any ranged parameter,
 * going by its type and its label.
 */
#include "editor/ValueText.h"

#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

namespace kelvane
{
juce::String fixedPoint (double value, int decimals)
{
    // "%.*f" takes the precision as an argument, so 3.14159 with 2 gives "3.14", and with 0 gives
    // "3" with no point.
    return juce::String::formatted ("%.*f", decimals, value);
}

juce::String compactValueText (double value, int decimals)
{
    auto text = fixedPoint (value, decimals);
    // Trimming only when there is a point keeps whole numbers intact: "100" would otherwise lose
    // its zeros. With 2 decimals, 2.5 gives "2.50" and then "2.5", and 3.0 gives "3.00", then
    // "3.", then "3".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

namespace
{
    // The unit is appended as given, so callers include its leading space.
    juce::String withDecimals (float value, int decimals, const char* unit = "")
    {
        return fixedPoint (value, decimals) + unit;
    }
} // namespace

juce::String readoutText (DelayProcessor& processor, const juce::String& screenParameter)
{
    auto& state = processor.presetState;
    const auto raw = [&] (const char* id) { return state.getRawParameterValue (id)->load(); };

    if (screenParameter == "time")
    {
        // Sync above 0.5 counts as on, and then the note division's own text replaces the
        // millisecond time.
        if (raw (ids::sync) > 0.5f)
            return state.getParameter (ids::division)->getCurrentValueAsText();
        return withDecimals (raw (ids::delayMs), 1, " ms");
    }
    // The lock time offset shows the processor's locked loop time, not the parameter's value.
    if (screenParameter == ids::lockTimeOffset)
        return withDecimals (processor.getLockedLoopTimeMs(), 1, " ms");

    auto* value = state.getRawParameterValue (screenParameter);
    // An id with no matching parameter gives an empty readout.
    if (value == nullptr)
        return {};
    const float v = value->load();
    // Positive amounts get an explicit plus sign, and negatives already carry a minus. Zero shows
    // as "0.00 oct".
    if (screenParameter == ids::filterEnv)
        return (v > 0.0f ? "+" : "") + withDecimals (v, 2, " oct");
    if (screenParameter == ids::filterHz || screenParameter == ids::lockRing)
        return withDecimals (v, 1, " Hz");
    if (screenParameter == ids::scAttack)
        return withDecimals (v, 1, " ms");
    if (screenParameter == ids::scRelease)
        return withDecimals (v, 0, " ms");
    if (screenParameter == ids::outGain || screenParameter == ids::inGain)
        return withDecimals (v, 1, " dB");
    // Any other parameter gets three decimals and no unit.
    return withDecimals (v, 3);
}

juce::String spokenValueText (const juce::RangedAudioParameter& parameter)
{
    // getValue is normalised to 0..1, and converting it back gives the value in the parameter's
    // own range.
    const float value = parameter.convertFrom0to1 (parameter.getValue());
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return value > 0.5f ? "on" : "off";
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->getCurrentChoiceName();
    if (parameter.getLabel().isNotEmpty())
        return compactValueText (value, 2) + " " + parameter.getLabel();
    // Without a label, the plain value is scaled by 100, so 0.4 gives "40 %".
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}
bool hasDecimalComma (const juce::String& typed)
{
    // The first and last characters are skipped because the comma needs a digit on each side:
    // "1,5" is true, while ",5" and "5," are false.
    for (int i = 1; i + 1 < typed.length(); ++i)
        if (typed[i] == ',' && juce::CharacterFunctions::isDigit (typed[i - 1]) && juce::CharacterFunctions::isDigit (typed[i + 1]))
            return true;
    return false;
}
} // namespace kelvane
