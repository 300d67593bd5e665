#include "presets/PresetState.h"

#include "processor/ParameterLayout.h"

namespace kelvane
{
PresetState::PresetState (juce::AudioProcessor& processor, juce::UndoManager* undoManager,
                          const juce::Identifier& type, ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (processor, undoManager, type, std::move (layout)),
      stateType (type)
{
    replaceState (treeInParameterOrder (processor));
    state.addListener (&nameListener);
    refreshPresetName (state);
}

PresetState::~PresetState()
{
    state.removeListener (&nameListener);
}

// The framework would append the children sorted by ID; saved chunks and
// presets list them in the order the parameters were created instead.
juce::ValueTree PresetState::treeInParameterOrder (juce::AudioProcessor& processor) const
{
    juce::ValueTree tree (stateType);
    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            juce::ValueTree child (paramNode);
            child.setProperty (idProperty, ranged->getParameterID(), nullptr);
            child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
            tree.appendChild (child, nullptr);
        }
    }
    return tree;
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
