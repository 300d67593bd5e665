#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvane
{
// The processor's parameter tree, extended with the current preset name and
// the lock that serialises every whole-state operation (host save and restore,
// preset load, INIT, preset save, renaming and the editor's undo).
class PresetState : public juce::AudioProcessorValueTreeState
{
public:
    PresetState (juce::AudioProcessor& processor, juce::UndoManager* undoManager,
                 const juce::Identifier& type, ParameterLayout layout);
    ~PresetState() override;

    juce::String getPresetName() const;
    void setPresetName (const juce::String& name, juce::UndoManager* undo);
    void refreshPresetName (const juce::ValueTree& tree);

    const juce::Identifier stateType;
    juce::CriticalSection stateLock;

private:
    class NameListener : public juce::ValueTree::Listener
    {
    public:
        explicit NameListener (PresetState& ownerIn) : owner (&ownerIn) {}
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void valueTreeRedirected (juce::ValueTree& tree) override;

    private:
        PresetState* owner;
    };

    juce::ValueTree treeInParameterOrder (juce::AudioProcessor& processor) const;

    juce::CriticalSection nameLock;
    juce::String currentPresetName { "INIT" };
    NameListener nameListener { *this };

    JUCE_DECLARE_NON_COPYABLE (PresetState)
};
} // namespace kelvane
