/*
 * Builds the plugin's parameter layout: 24 parameters, as many as numParameters, each under an ID
 * with version hint 1. Every parameter is wrapped so that a host with narrow strips gets a short
 * name, and text typed into the host goes through the same parsing as the editor's value entry.
 * The choice name lists are function-local statics, built on first use and returned by reference.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterText.h"

namespace kelvane
{
const juce::StringArray& divisionNames()
{
    // The order must match divisionQuarterNotes index for index, and reordering changes which name
    // a stored choice index maps to; default index 5 is "1/8.".
    static const juce::StringArray names { "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.",
                                           "1/4", "1/2T", "1/4.", "1/2", "1/1" };
    return names;
}

const juce::StringArray& filterTypeNames()
{
    // A choice stores its index, so this order fixes what each stored index means.
    static const juce::StringArray names { "HP", "LP", "Notch" };
    return names;
}

const juce::StringArray& duckSourceNames()
{
    static const juce::StringArray names { "Input", "Sidechain" };
    return names;
}
} // namespace kelvane

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::ParameterID versioned (const char* id)
{
    return { id, 1 };
}

// A framework parameter that hosts with narrow strips ask for a short name of
// its own, and whose host text field reads typed values like the editor's
// value entry.
template <typename Base>
class HostFacingParameter : public Base
{
public:
    template <typename... Args>
    HostFacingParameter (const char* shortNameIn, Args&&... args)
        : Base (std::forward<Args> (args)...), shortName (shortNameIn)
    {
        // The eight-character limit is checked only in debug builds.
        jassert (shortName.length() <= 8);
    }

    juce::String getName (int maximumLength) const override
    {
        // The short name is used only when the full name does not fit, and it is still cut to the
        // limit; "Lock Saturation" with a limit of 8 gives "Lock Sat", and with a limit of 4 gives
        // "Lock".
        const auto& name = maximumLength < Base::name.length() ? shortName : Base::name;
        return name.substring (0, maximumLength);
    }

    float getValueForText (const juce::String& text) const override
    {
        // Host text is parsed against this parameter's own range and label, so unit suffixes and
        // choice names work here too.
        return kelvane::textToNormalisedValue (*this, text);
    }

private:
    const juce::String shortName;
};

void addFloat (Layout& layout, const char* id, const char* name, const char* shortName, float start, float end,
               float interval, float skew, float defaultValue, const char* label = nullptr)
{
    juce::AudioParameterFloatAttributes attributes;
    // Parameters without a label keep the default attributes.
    if (label != nullptr)
        attributes = attributes.withLabel (label);

    // A skew below 1 gives more of the control's travel to low values, as with Delay Time at 0.4
    // across 1 to 4000 ms.
    layout.add (std::make_unique<HostFacingParameter<juce::AudioParameterFloat>> (
        shortName, versioned (id), name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue,
        attributes));
}

void addSwitch (Layout& layout, const char* id, const char* name, const char* shortName, bool defaultValue)
{
    layout.add (std::make_unique<HostFacingParameter<juce::AudioParameterBool>> (shortName, versioned (id), name,
                                                                                 defaultValue));
}

void addChoice (Layout& layout, const char* id, const char* name, const char* shortName,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<HostFacingParameter<juce::AudioParameterChoice>> (shortName, versioned (id), name,
                                                                                   choices, defaultIndex));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace ids = kelvane::ids;
    Layout layout;
    addFloat (layout, ids::delayMs, "Delay Time", "Delay", 1.0f, 4000.0f, 0.1f, 0.4f, 375.0f, "ms");
    addFloat (layout, ids::feedback, "Feedback", "Feedback", 0.0f, 0.95f, 0.001f, 1.0f, 0.4f);
    addFloat (layout, ids::mix, "Mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addSwitch (layout, ids::sync, "Tempo Sync", "Sync", true);
    // Index 5 is "1/8.", 0.75 quarter notes.
    addChoice (layout, ids::division, "Division", "Division", kelvane::divisionNames(), 5);
    addSwitch (layout, ids::lock, "Lock", "Lock", false);
    addFloat (layout, ids::lockSat, "Lock Saturation", "Lock Sat", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, ids::lockRing, "Lock Ring Mod", "Ring Mod", 0.0f, 8000.0f, 0.1f, 0.25f, 0.0f, "Hz");
    addChoice (layout, ids::filterType, "Filter Type", "Flt Type", kelvane::filterTypeNames(), 0);
    // With type HP at 20 Hz, the default filter sits at the very bottom of its range.
    addFloat (layout, ids::filterHz, "Filter Freq", "Cutoff", 20.0f, 20000.0f, 0.1f, 0.25f, 20.0f, "Hz");
    addFloat (layout, ids::filterRes, "Resonance", "Reso", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addSwitch (layout, ids::pingPong, "Ping Pong", "PingPong", false);
    addFloat (layout, ids::width, "Width", "Width", 0.0f, 2.0f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, ids::scDuck, "Duck", "Duck", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, ids::scAttack, "Duck Attack", "Duck Att", 1.0f, 100.0f, 0.1f, 0.4f, 5.0f, "ms");
    addFloat (layout, ids::scRelease, "Duck Release", "Duck Rel", 20.0f, 1000.0f, 1.0f, 0.4f, 150.0f, "ms");
    addChoice (layout, ids::scSource, "Duck Source", "Duck Src", kelvane::duckSourceNames(), 0);
    addFloat (layout, ids::outGain, "Output", "Output", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, "dB");
    addSwitch (layout, ids::srcMute, "Mute Source", "Mute Src", false);
    addSwitch (layout, ids::bypass, "Bypass", "Bypass", false);
    addFloat (layout, ids::filterEnv, "Filter Envelope", "Flt Env", -4.0f, 4.0f, 0.01f, 1.0f, 0.0f, "oct");
    addSwitch (layout, ids::lockJitter, "Lock Jitter", "Jitter", false);
    // The label is "%", so a typed "%" suffix matches the unit and keeps a factor of 1: "10%"
    // means 10.
    addFloat (layout, ids::lockTimeOffset, "Locked Loop Time", "LoopTime", -25.0f, 25.0f, 0.01f, 1.0f, 0.0f, "%");
    addFloat (layout, ids::inGain, "Input Gain", "Input", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB");
    return layout;
}
