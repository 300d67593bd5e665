// kelvane-render: runs Kelvane from its .vst3 bundle over an audio file or
// the built-in demo, the way a DAW would, and writes the result.

#include "DemoSignal.h"
#include "EditorWindowCapture.h"
#include "HostedPlugin.h"
#include "OfflineRender.h"
#include "OutputFile.h"
#include "PresetFiles.h"
#include "RenderOptions.h"
#include "SignalSources.h"
#include "SoundFiles.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <list>

namespace
{
// Used as the demo's rate when no --rate is given, and left as the rate when neither the demo nor
// an input file is opened.
constexpr int demoSampleRate = 48000;

// The rate every source and the plug-in run at; a given --rate replaces the rate read from the
// input file.
struct Sources
{
    std::unique_ptr<SignalSource> main, sidechain;
    int sampleRate = demoSampleRate;
};

// Every destination, checked before anything is read: none may be an input
// or another destination, each must be writable.
struct Outputs
{
    // A std::list never moves its elements, so pointers taken from earlier emplace_back calls stay
    // valid as more outputs are added.
    std::list<OutputFile> files;
    // Each pointer stays null when its option was not given.
    OutputFile *wet = nullptr, *dry = nullptr, *state = nullptr, *picture = nullptr;
};

// Appends first, then compares the new entry with every other one, skipping itself by address. A
// second path naming the same file as the output file throws, e.g. "dry output file … is also
// another output".
OutputFile* addOutput (Outputs& outputs, const std::optional<AudioPath>& path, const char* role)
{
    if (! path.has_value())
        return nullptr;
    auto& added = outputs.files.emplace_back (*path, role);
    for (const auto& other : outputs.files)
        if (&other != &added && other.sameFileAs (added))
            throw UsageError (std::string (role) + " " + added.describe().toStdString() + " is also another output");
    return &added;
}

// Paths from these options never denote a standard stream.
std::optional<AudioPath> pathOf (const std::optional<juce::File>& file)
{
    return file.has_value() ? std::optional (AudioPath { *file, false }) : std::nullopt;
}

void checkOutputs (const Outputs& outputs, const RenderOptions& options)
{
    // Standard input has no file to collide with, so only a named input is listed.
    std::vector<std::pair<juce::File, const char*>> inputs;
    if (options.input.has_value() && ! options.input->standardStream)
        inputs.push_back ({ options.input->file, "input file" });
    for (const auto& [file, role] : { std::pair (options.sidechain, "sidechain file"), std::pair (options.stateIn, "state file") })
        if (file.has_value())
            inputs.push_back ({ *file, role });

    for (const auto& output : outputs.files)
        for (const auto& [file, role] : inputs)
            if (output.sameFileAs (file))
                throw UsageError ("refusing to write over the " + std::string (role) + ": " + output.describe().toStdString()
                                  + " is " + file.getFullPathName().toStdString());
}

Outputs prepareOutputs (const RenderOptions& options)
{
    Outputs outputs;
    outputs.wet = addOutput (outputs, options.output, "output file");
    outputs.dry = addOutput (outputs, pathOf (options.dryOutput), "dry output file");
    outputs.state = addOutput (outputs, pathOf (options.stateOut), "state file");
    outputs.picture = addOutput (outputs, pathOf (options.editorSnapshot), "snapshot file");
    // Outputs are compared among themselves as they are added, then against every input, all
    // before any input is opened.
    checkOutputs (outputs, options);
    return outputs;
}

// The demo takes precedence over an input file. The sidechain is opened last so it gets the main
// source's rate, or the demo default when there is no main source.
Sources openSources (const RenderOptions& options)
{
    Sources sources;
    if (options.demo)
    {
        sources.sampleRate = options.rate.value_or (demoSampleRate);
        sources.main = std::make_unique<BufferSource> (demo::makeDemoSignal (sources.sampleRate));
    }
    else if (options.input.has_value())
    {
        auto reader = std::make_unique<SoundFileReader> (*options.input, "input file");
        sources.sampleRate = options.rate.value_or (reader->sampleRate());
        sources.main = std::make_unique<FileSource> (std::move (reader), sources.sampleRate);
    }

    if (options.sidechain.has_value())
        sources.sidechain = std::make_unique<FileSource> (
            std::make_unique<SoundFileReader> (AudioPath { *options.sidechain, false }, "sidechain file"), sources.sampleRate);
    return sources;
}

void applySettings (HostedPlugin& plugin, const RenderOptions& options)
{
    for (const auto& change : plugin.resolve (options.settings)) // every value is checked before any is applied
        change.parameter->setValueNotifyingHost (change.normalised);
}

juce::String decibels (float level)
{
    // Zero is reported as "silent" rather than as a decibel figure; e.g. 0.5 gives "-6.0 dBFS".
    return level > 0.0f ? juce::String (juce::Decibels::gainToDecibels (level), 1) + " dBFS" : juce::String ("silent");
}

void render (HostedPlugin& plugin, const RenderOptions& options, Sources& sources, Outputs& outputs, std::ostream& report)
{
    // The main source's channel count sets the plug-in's main bus and both written files.
    const auto channels = sources.main->numChannels();
    plugin.configureBuses (channels, sources.sidechain ? sources.sidechain->numChannels() : 0);

    // Formats are resolved before the render object and the writers exist, so an unusable
    // extension or sample type is refused before any file is created.
    const auto wetFormat = soundFileFormatFor (*outputs.wet, options.sampleFormat, channels, sources.sampleRate);
    const auto dryFormat = outputs.dry != nullptr ? std::optional (soundFileFormatFor (*outputs.dry, options.sampleFormat, channels, sources.sampleRate))
                                                  : std::nullopt;
    OfflineRender render (plugin, options, sources.sampleRate);

    SoundFileWriter wet (*outputs.wet, wetFormat, channels, sources.sampleRate);
    std::optional<SoundFileWriter> dry;
    if (dryFormat.has_value())
        dry.emplace (*outputs.dry, *dryFormat, channels, sources.sampleRate);

    // The dry writer is passed as null when no dry output was asked for.
    const auto summary = render.run (*sources.main, sources.sidechain.get(), wet, dry ? &*dry : nullptr);
    // Commit is reached only if run returns; an exception leaves both outputs uncommitted.
    wet.commit();
    if (dry.has_value())
        dry->commit();

    // The duration is frames over rate, e.g. 96000 frames at 48000 Hz prints "2.00 s".
    report << "processed: " << outputs.wet->describe() << " (" << wetFormat.description << ", " << channels << " ch, "
           << sources.sampleRate << " Hz, " << juce::String ((double) summary.frames / sources.sampleRate, 2) << " s"
           << (summary.tailCut ? ", endless tail cut at " + juce::String (maxAutoTailSeconds, 0) + " s and faded out" : "") << ")\n"
           << "peak:      " << decibels (wet.peak());
    // Integer files hold clipped samples; float files keep values beyond full scale.
    if (wet.samplesBeyondFullScale() > 0)
        report << ", " << wet.samplesBeyondFullScale() << " samples beyond full scale"
               << (wetFormat.isInteger() ? " (clipped)" : " (kept in the float file)");
    report << "\n";
    if (dry.has_value())
        report << "dry:       " << outputs.dry->describe() << "\n";
}

int run (const RenderOptions& options)
{
    // Listing does not end the run; the other requested steps still follow.
    if (options.listPresets)
        listPresets (std::cout);

    // Check every destination and read every input before the plug-in is
    // touched or anything is written.
    auto outputs = prepareOutputs (options);
    // When the audio goes to standard output, the report goes to stderr so it does not mix into
    // the audio stream.
    auto& report = outputs.wet != nullptr && options.output->standardStream ? std::cerr : std::cout;
    const auto presetName = options.savePresetName.has_value() ? std::optional (checkNewPresetName (*options.savePresetName))
                                                               : std::nullopt;
    auto sources = openSources (options);
    const auto state = options.stateIn.has_value() ? std::optional (stateFromFile (*options.stateIn)) : std::nullopt;
    const auto preset = options.preset.has_value() ? std::optional (stateFromPreset (findPreset (*options.preset))) : std::nullopt;

    // Nothing needs the plug-in, so it is never loaded; outputs and inputs have still been
    // checked.
    if (! options.info && ! options.rendersAudio() && ! outputs.state && ! presetName && ! outputs.picture)
        return 0;

    HostedPlugin plugin (options.plugin.value_or (HostedPlugin::defaultBundle()), sources.sampleRate, options.blockSize);
    if (options.info)
        plugin.printInfo (std::cout);

    // Later steps win: saved state, then the preset, then --set.
    if (state.has_value())
        plugin.restoreState (*state);
    // Applied after the saved state so the preset's values replace it.
    if (preset.has_value())
        plugin.restoreState (*preset);
    applySettings (plugin, options);

    if (options.rendersAudio())
        render (plugin, options, sources, outputs, report);

    // The snapshot, state file and preset all reflect the state after settings and any render.
    if (outputs.picture != nullptr)
    {
        const auto picture = captureEditorWindow (plugin.instance(), options.editorSize);
        writeWholeFile (*outputs.picture, pngData (picture));
        report << "editor:    " << outputs.picture->describe() << " (" << picture.getWidth() << " x " << picture.getHeight() << ")\n";
    }
    if (outputs.state != nullptr)
        writeWholeFile (*outputs.state, plugin.saveState());
    if (presetName.has_value())
    {
        const auto saved = savePresetFromState (plugin.saveState(), *presetName);
        report << "preset:    " << saved.getFullPathName() << "\n";
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Installed before any temporary output file can be created.
    OutputFile::removeTemporariesOnSignals();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        const auto options = parseRenderOptions (args);
        if (options.help || options.version)
        {
            std::cout << (options.help ? renderUsage() : "kelvane-render " KELVANE_VERSION "\n");
            return 0;
        }
        if (options.editorSnapshot.has_value())
            prepareDisplayForWindows();
        // Kept alive for the whole run and released on exit, including when an exception leaves
        // the block.
        const juce::ScopedJuceInitialiser_GUI juce;
        return run (options);
    }
    catch (const UsageError& e)
    {
        // Usage errors exit with 2, every other failure with 1.
        std::cerr << "kelvane-render: " << e.what() << "\n";
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "kelvane-render: " << e.what() << "\n";
        return 1;
    }
}
