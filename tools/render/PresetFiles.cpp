#include "PresetFiles.h"

#include "AudioFiles.h"
#include "RenderOptions.h"

#include "processor/DelayProcessor.h"

juce::MemoryBlock stateFromPreset (const juce::File& file)
{
    checkReadable (file, "preset file");
    DelayProcessor processor;
    if (! processor.loadPresetFile (file))
        throw RenderError ("preset file '" + file.getFullPathName().toStdString() + "' is not a valid Kelvane preset");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::File savePresetFromState (const juce::MemoryBlock& state, const juce::String& name)
{
    DelayProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());

    const auto result = processor.savePreset (name);
    if (result.failed())
        throw RenderError ("cannot save preset '" + name.toStdString() + "': " + result.getErrorMessage().toStdString());

    return processor.getUserPresetFolder().getChildFile (processor.presetState.getPresetName() + kelvane::presetExtension);
}
