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

// A file named on the command line, or "-" for standard input or output.
struct AudioPath
{
    juce::File file;
    bool standardStream = false;
};

// How integer and float samples are written: --bits and --float.
struct SampleFormat
{
    std::optional<int> bits;
    bool isFloat = false;
};

struct RenderOptions
{
    bool help = false, version = false, quiet = false;
    std::optional<juce::File> plugin;
    bool info = false, listPresets = false;
    bool demo = false;
    std::optional<AudioPath> input, output;
    std::optional<juce::File> dryOutput, sidechain, stateIn, stateOut;
    std::optional<juce::String> preset; // a name or a file
    std::optional<juce::File> editorSnapshot;
    std::optional<WindowSize> editorSize; // asked of the hosted editor's window
    std::optional<juce::String> savePresetName;
    std::optional<int> rate;
    SampleFormat sampleFormat;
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
