#include "processor/ParameterLayout.h"

namespace kelvane
{
const juce::StringArray& divisionNames()
{
    static const juce::StringArray names { "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.",
                                           "1/4", "1/2T", "1/4.", "1/2", "1/1" };
    return names;
}

const juce::StringArray& filterTypeNames()
{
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

void addFloat (Layout& layout, const char* id, const char* name, float start, float end,
               float interval, float skew, float defaultValue, const char* label = nullptr)
{
    juce::AudioParameterFloatAttributes attributes;
    if (label != nullptr)
        attributes = attributes.withLabel (label);

    layout.add (std::make_unique<juce::AudioParameterFloat> (versioned (id), name,
                                                             juce::NormalisableRange<float> (start, end, interval, skew),
                                                             defaultValue, attributes));
}

void addSwitch (Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (versioned (id), name, defaultValue));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (versioned (id), name, choices, defaultIndex));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace ids = kelvane::ids;
    Layout layout;
    addFloat (layout, ids::delayMs, "Delay Time", 1.0f, 4000.0f, 0.1f, 0.4f, 375.0f, "ms");
    addFloat (layout, ids::feedback, "Feedback", 0.0f, 0.95f, 0.001f, 1.0f, 0.4f);
    addFloat (layout, ids::mix, "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addSwitch (layout, ids::sync, "Tempo Sync", true);
    addChoice (layout, ids::division, "Division", kelvane::divisionNames(), 5);
    addSwitch (layout, ids::lock, "Lock", false);
    addFloat (layout, ids::lockSat, "Lock Saturation", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, ids::lockRing, "Lock Ring Mod", 0.0f, 8000.0f, 0.1f, 0.25f, 0.0f, "Hz");
    addChoice (layout, ids::filterType, "Filter Type", kelvane::filterTypeNames(), 0);
    addFloat (layout, ids::filterHz, "Filter Freq", 20.0f, 20000.0f, 0.1f, 0.25f, 20.0f, "Hz");
    addFloat (layout, ids::filterRes, "Resonance", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addSwitch (layout, ids::pingPong, "Ping Pong", false);
    addFloat (layout, ids::width, "Width", 0.0f, 2.0f, 0.001f, 1.0f, 1.0f);
    addFloat (layout, ids::scDuck, "Duck", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
    addFloat (layout, ids::scAttack, "Duck Attack", 1.0f, 100.0f, 0.1f, 0.4f, 5.0f, "ms");
    addFloat (layout, ids::scRelease, "Duck Release", 20.0f, 1000.0f, 1.0f, 0.4f, 150.0f, "ms");
    addChoice (layout, ids::scSource, "Duck Source", kelvane::duckSourceNames(), 0);
    addFloat (layout, ids::outGain, "Output", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f, "dB");
    addSwitch (layout, ids::srcMute, "Mute Source", false);
    addSwitch (layout, ids::bypass, "Bypass", false);
    addFloat (layout, ids::filterEnv, "Filter Envelope", -4.0f, 4.0f, 0.01f, 1.0f, 0.0f, "oct");
    addSwitch (layout, ids::lockJitter, "Lock Jitter", false);
    addFloat (layout, ids::lockTimeOffset, "Locked Loop Time", -25.0f, 25.0f, 0.01f, 1.0f, 0.0f, "%");
    addFloat (layout, ids::inGain, "Input Gain", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB");
    return layout;
}
