/*
 * Declares the vocabulary shared across the processor: the parameter ID strings, the parameter
 * count, value-tree identifiers, accessors for the choice name lists, and the length in quarter
 * notes of each tempo division. The count and the division table have to stay in step with
 * createParameterLayout and divisionNames.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace kelvane
{
// The parameter IDs are the vocabulary shared by the engine, the editor,
// host-saved state and preset files.
namespace ids
{
    inline constexpr const char* delayMs = "delayMs";
    inline constexpr const char* feedback = "feedback";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* sync = "sync";
    inline constexpr const char* division = "division";
    inline constexpr const char* lock = "lock";
    inline constexpr const char* lockSat = "lockSat";
    inline constexpr const char* lockRing = "lockRing";
    inline constexpr const char* filterType = "filterType";
    inline constexpr const char* filterHz = "filterHz";
    inline constexpr const char* filterRes = "filterRes";
    inline constexpr const char* pingPong = "pingPong";
    inline constexpr const char* width = "width";
    inline constexpr const char* scDuck = "scDuck";
    inline constexpr const char* scAttack = "scAttack";
    inline constexpr const char* scRelease = "scRelease";
    inline constexpr const char* scSource = "scSource";
    inline constexpr const char* outGain = "outGain";
    inline constexpr const char* srcMute = "srcMute";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* filterEnv = "filterEnv";
    inline constexpr const char* lockJitter = "lockJitter";
    inline constexpr const char* lockTimeOffset = "lockTimeOffset";
    inline constexpr const char* inGain = "inGain";
} // namespace ids

// Must equal the number of parameters createParameterLayout adds, which is 24.
inline constexpr int numParameters = 24;

inline const juce::Identifier stateType { "PARAMS" };
inline const juce::Identifier paramNode { "PARAM" };
inline const juce::Identifier idProperty { "id" };
inline const juce::Identifier valueProperty { "value" };
inline const juce::Identifier presetNameProperty { "quendraPresetName" };

// Each accessor returns the same static list on every call.
const juce::StringArray& divisionNames();
const juce::StringArray& filterTypeNames();
const juce::StringArray& duckSourceNames();

// Note lengths of the division choices, in quarter notes, index for index.
inline constexpr std::array<float, 11> divisionQuarterNotes {
    0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f, 0.75f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 4.0f
};
} // namespace kelvane

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
