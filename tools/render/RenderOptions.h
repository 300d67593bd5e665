#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <stdexcept>
#include <vector>

// A problem with what the user asked for: reported on stderr, exit status 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A problem while doing it (a file that cannot be read or written, a plug-in
// that does not load): reported on stderr, exit status 1.
struct RenderError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct ParameterSetting
{
    juce::String id;
    juce::String value;
};

struct TimedSetting
{
    double seconds = 0.0;
    ParameterSetting setting;
};

struct WindowSize
{
    int width = 0, height = 0;
};

struct RenderOptions
{
    std::optional<juce::File> plugin;
    bool info = false;
    bool demo = false;
    std::optional<juce::File> input, output, dryOutput, sidechain, stateIn, stateOut;
    std::optional<juce::File> preset;
    std::optional<juce::File> editorSnapshot;
    std::optional<WindowSize> editorSize; // asked of the hosted editor's window
    std::optional<juce::String> savePresetName;
    std::optional<double> rate;
    int blockSize = 512;
    double tempo = 120.0;
    std::vector<ParameterSetting> settings;
    std::vector<TimedSetting> timedSettings;
    std::optional<double> tailSeconds; // empty: the plug-in's own tail length, capped

    bool rendersAudio() const { return demo || input.has_value(); }
};

RenderOptions parseRenderOptions (const juce::StringArray& args);
double parseNumber (const juce::String& text, const juce::String& what);
const char* renderUsage();
