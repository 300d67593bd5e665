// kelvane-render: runs Kelvane from its .vst3 bundle over a WAV file or the
// built-in demo, the way a DAW would, and writes the result.

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "EditorWindowCapture.h"
#include "HostedPlugin.h"
#include "OfflineRender.h"
#include "PresetFiles.h"
#include "RenderOptions.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr double demoSampleRate = 48000.0;

struct Signals
{
    juce::AudioBuffer<float> main;
    std::optional<juce::AudioBuffer<float>> sidechain;
    double sampleRate = demoSampleRate;
};

Signals loadSignals (const RenderOptions& options)
{
    Signals signals;
    if (options.demo)
    {
        signals.sampleRate = options.rate.value_or (demoSampleRate);
        signals.main = demo::makeDemoSignal (signals.sampleRate);
    }
    else if (options.input.has_value())
    {
        const auto input = readWav (*options.input, "input file");
        signals.sampleRate = options.rate.value_or (input.sampleRate);
        signals.main = resampled (input, signals.sampleRate);
    }

    if (options.sidechain.has_value())
        signals.sidechain = resampled (readWav (*options.sidechain, "sidechain file"), signals.sampleRate);
    return signals;
}

void applySettings (HostedPlugin& plugin, const RenderOptions& options)
{
    std::vector<HostedPlugin::Change> changes;
    for (const auto& setting : options.settings)
        changes.push_back (plugin.resolve (setting)); // every value is checked before any is applied

    for (const auto& change : changes)
        change.parameter->setValueNotifyingHost (change.normalised);
}

int run (const RenderOptions& options)
{
    // Read and check every input before the plug-in is touched or anything is written.
    const auto signals = loadSignals (options);
    const auto state = options.stateIn.has_value() ? std::optional (readWholeFile (*options.stateIn, "state file"))
                                                   : std::nullopt;
    const auto preset = options.preset.has_value() ? std::optional (stateFromPreset (*options.preset)) : std::nullopt;

    HostedPlugin plugin (options.plugin.value_or (HostedPlugin::defaultBundle()), signals.sampleRate, options.blockSize);
    if (options.info)
        plugin.printInfo (std::cout);

    // Later steps win: saved state, then the preset, then --set.
    if (state.has_value())
        plugin.restoreState (*state);
    if (preset.has_value())
        plugin.restoreState (*preset);
    applySettings (plugin, options);

    if (options.rendersAudio())
    {
        plugin.configureBuses (signals.main.getNumChannels(), signals.sidechain ? signals.sidechain->getNumChannels() : 0);
        OfflineRender render (plugin, options, signals.sampleRate);
        const auto output = render.run (signals.main, signals.sidechain ? &*signals.sidechain : nullptr);

        writeWav (*options.output, output, signals.sampleRate);
        std::cout << "processed: " << options.output->getFullPathName() << " (" << output.getNumChannels() << " ch, "
                  << signals.sampleRate << " Hz, " << juce::String (output.getNumSamples() / signals.sampleRate, 2)
                  << " s)\n";
        if (options.dryOutput.has_value())
        {
            writeWav (*options.dryOutput, signals.main, signals.sampleRate);
            std::cout << "dry:       " << options.dryOutput->getFullPathName() << "\n";
        }
    }

    if (options.editorSnapshot.has_value())
    {
        const auto picture = captureEditorWindow (plugin.instance(), options.editorSize);
        writePng (*options.editorSnapshot, picture);
        std::cout << "editor:    " << options.editorSnapshot->getFullPathName() << " (" << picture.getWidth() << " x "
                  << picture.getHeight() << ")\n";
    }
    if (options.stateOut.has_value())
        writeWholeFile (*options.stateOut, plugin.saveState());
    if (options.savePresetName.has_value())
    {
        const auto saved = savePresetFromState (plugin.saveState(), *options.savePresetName);
        std::cout << "preset:    " << saved.getFullPathName() << "\n";
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        if (args.contains ("--editor-snapshot"))
            prepareDisplayForWindows();
        const juce::ScopedJuceInitialiser_GUI juce;
        return run (parseRenderOptions (args));
    }
    catch (const UsageError& e)
    {
        std::cerr << "kelvane-render: " << e.what() << "\n";
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "kelvane-render: " << e.what() << "\n";
        return 1;
    }
}
