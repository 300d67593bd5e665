#pragma once

// Runs kelvane-render as users do, as a separate process hosting the built
// bundle, and reads and writes the audio files it works on.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <sndfile.h>

namespace render_tool
{
struct ToolResult
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// `environment` holds NAME=VALUE settings for the tool's process, such as a
// HOME of its own, under which it finds its user preset folder.
ToolResult runTool (const juce::StringArray& args, const juce::StringArray& environment = {});

// Runs a shell command line in `folder`, with the tool's folder first on PATH.
ToolResult runShell (const juce::String& commandLine, const juce::File& folder, const juce::StringArray& environment = {});

struct Audio
{
    juce::AudioBuffer<float> samples;
    int sampleRate = 0;
    int format = 0; // libsndfile's
};

// Empty samples when the file cannot be read.
Audio readAudio (const juce::File& file);
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, int sampleRate,
                 int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT);

// A folder of its own for each test, removed afterwards.
struct ScratchFolder
{
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File path (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String pathText (const juce::String& name) const { return path (name).getFullPathName(); }

    juce::TemporaryFile scratch;
    juce::File folder = [this] { scratch.getFile().createDirectory(); return scratch.getFile(); }();
};

// A short burst of noise at `seconds`, silence elsewhere.
juce::AudioBuffer<float> clickAt (double seconds, double lengthSeconds, int sampleRate, int channels = 2);
} // namespace render_tool
