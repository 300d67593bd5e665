#include "presets/PresetState.h"

#include "processor/ParameterLayout.h"

namespace kelvane
{
PresetState::PresetState (juce::AudioProcessor& processor, juce::UndoManager* undoManager,
                          const juce::Identifier& type, ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (processor, undoManager, type, std::move (layout)),
      stateType (type)
{
    state.addListener (&nameListener);
    refreshPresetName (state);
}

PresetState::~PresetState()
{
    state.removeListener (&nameListener);
}

juce::String PresetState::getPresetName() const
{
    const juce::ScopedLock lock (nameLock);
    return currentPresetName;
}

void PresetState::setPresetName (const juce::String& name, juce::UndoManager* undo)
{
    const juce::ScopedLock lock (stateLock);
    state.setProperty (presetNameProperty, name, undo);
}

void PresetState::refreshPresetName (const juce::ValueTree& tree)
{
    const auto name = tree.getProperty (presetNameProperty, "INIT").toString();
    const juce::ScopedLock lock (nameLock);
    currentPresetName = name;
}

void PresetState::NameListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == presetNameProperty && tree.hasType (owner->stateType))
        owner->refreshPresetName (tree);
}

void PresetState::NameListener::valueTreeRedirected (juce::ValueTree& tree)
{
    owner->refreshPresetName (tree);
}
} // namespace kelvane
