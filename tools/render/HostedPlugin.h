#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <vector>

// Kelvane loaded from its .vst3 bundle through VST3 hosting or from its .lv2
// bundle through LV2 hosting, the roads a DAW takes. Parameters are addressed by
// their string IDs, which the VST3 side only knows as hashes.
class HostedPlugin
{
public:
    static juce::File defaultBundle();

    HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize);

    juce::AudioPluginInstance& instance() { return *plugin; }

    void configureBuses (int mainChannels, int sidechainChannels);
    void printInfo (std::ostream& out);

    struct Change
    {
        juce::AudioProcessorParameter* parameter;
        float normalised;
    };
    // Every setting checked, in order; a UsageError at the first that is not
    // a parameter or not a value it takes. Out-of-range numbers are clamped,
    // with a warning, as the editor's value entry clamps them.
    std::vector<Change> resolve (const std::vector<ParameterSetting>& settings) const;

    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& componentState);

private:
    struct Parameter
    {
        juce::String id;
        juce::AudioProcessorParameter* parameter;
        juce::StringArray choices; // empty for continuous parameters
    };

    void loadVst3 (double sampleRate, int blockSize);
    void loadLv2 (double sampleRate, int blockSize);
    void instantiate (juce::AudioPluginFormat& format, const juce::PluginDescription& type, double sampleRate, int blockSize);
    bool isLv2() const;
    const Parameter& find (const juce::String& id) const;
    static float choiceValue (const Parameter& parameter, const ParameterSetting& setting);
    float normalisedValue (const Parameter& hosted, const juce::RangedAudioParameter& own, const ParameterSetting& setting) const;
    static juce::StringArray choicesOf (juce::AudioProcessorParameter& parameter);
    void printLayouts (std::ostream& out);

    juce::File bundle;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::vector<Parameter> parameters;
};
