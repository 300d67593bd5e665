/*
 * Starts the render tool as a child process through `env`, so NAME=VALUE settings and `env`
 * options reach it, and returns its merged output and exit code; runTool and runShell only build
 * different command lines for the shared runCommand. readAudio and writeAudio convert between
 * libsndfile's interleaved frames and JUCE's per-channel buffers, and clickAt builds repeatable
 * noise input.
 */
#include "RenderToolRunner.h"

namespace render_tool
{
namespace
{
// If the process cannot start, this returns a default ToolResult with exitCode -1 and empty
// output. Otherwise it reads all output first, then waits up to 120000 ms, then reads the exit
// code.
ToolResult runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    ToolResult result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    result.exitCode = (int) process.getExitCode();
    return result;
}
} // namespace

ToolResult runTool (const juce::StringArray& args, const juce::StringArray& environment)
{
    // The environment entries must come before the program path, or `env` would treat them as
    // arguments to the tool.
    juce::StringArray command { "env" };
    command.addArray (environment);
    // The built bundle is always passed with --plugin ahead of the caller's args, so a test can
    // give another --plugin later.
    command.addArray ({ KELVANE_RENDER_PATH, "--plugin", KELVANE_VST3_BUNDLE });
    command.addArray (args);
    return runCommand (command);
}

ToolResult runShell (const juce::String& commandLine, const juce::File& folder, const juce::StringArray& environment)
{
    // This folder goes first on PATH, so a bare "kelvane-render" in commandLine runs the built
    // tool.
    const auto toolFolder = juce::File (KELVANE_RENDER_PATH).getParentDirectory().getFullPathName();
    juce::StringArray command { "env" };
    command.addArray (environment);
    // bash receives the folder as $0 and the tool folder as $1, so those paths are quoted inside
    // the script; commandLine itself is pasted into the script text unquoted.
    command.addArray ({ "bash", "-c", "cd \"$0\" && PATH=\"$1:$PATH\" && " + commandLine, folder.getFullPathName(), toolFolder });
    return runCommand (command);
}

Audio readAudio (const juce::File& file)
{
    SF_INFO info {};
    Audio audio;
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    // In this case samples stays empty and sampleRate and format stay 0.
    if (handle == nullptr)
        return audio;

    // Frame i of channel c sits at i * channels + c; for example, the right channel of stereo
    // frame 3 is at index 7.
    std::vector<float> interleaved ((size_t) (info.frames * info.channels));
    // The buffer is sized to the frames actually read, which can be fewer than info.frames.
    const auto frames = (int) sf_readf_float (handle, interleaved.data(), info.frames);
    sf_close (handle);

    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    audio.samples.setSize (info.channels, frames);
    for (int c = 0; c < info.channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.samples.setSample (c, i, interleaved[(size_t) (i * info.channels + c)]);
    return audio;
}

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, int sampleRate, int format)
{
    SF_INFO info {};
    info.channels = samples.getNumChannels();
    info.samplerate = sampleRate;
    info.format = format;
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    // If the file cannot be opened, this returns silently and writes nothing.
    if (handle == nullptr)
        return;
    std::vector<float> interleaved ((size_t) (samples.getNumSamples() * info.channels));
    for (int c = 0; c < info.channels; ++c)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            interleaved[(size_t) (i * info.channels + c)] = samples.getSample (c, i);
    sf_writef_float (handle, interleaved.data(), samples.getNumSamples());
    sf_close (handle);
}

juce::AudioBuffer<float> clickAt (double seconds, double lengthSeconds, int sampleRate, int channels)
{
    // The length is truncated; for example, 1.5 s at 44100 gives 66150 samples.
    juce::AudioBuffer<float> buffer (channels, (int) (lengthSeconds * sampleRate));
    buffer.clear();
    // A fixed seed makes every call produce the same noise.
    juce::Random random (7);
    const auto start = (int) (seconds * sampleRate);
    // The burst is sampleRate / 200 samples long, 240 at 48000, with values in ±0.5 that fade
    // linearly toward zero. seconds * sampleRate plus the burst must stay inside the buffer.
    for (int i = 0; i < sampleRate / 200; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, start + i, (random.nextFloat() - 0.5f) * (1.0f - (float) i / (float) (sampleRate / 200)));
    return buffer;
}
} // namespace render_tool
