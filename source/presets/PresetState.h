#pragma once

#include "presets/GestureUndo.h"
#include "presets/PresetFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelvane
{
// The processor's parameter tree, extended with the current preset name, the
// lock that serialises every whole-state operation (host save and restore,
// preset load, INIT, preset save, renaming and the editor's undo), and the
// reading, checking, applying and writing of preset files.
class PresetState : public juce::AudioProcessorValueTreeState
{
public:
    PresetState (juce::AudioProcessor& processor, juce::UndoManager* undoManager,
                 const juce::Identifier& type, ParameterLayout layout);
    ~PresetState() override;

    juce::String getPresetName() const;
    void setPresetName (const juce::String& name, juce::UndoManager* undo);
    void refreshPresetName (const juce::ValueTree& tree);

    // Sets every parameter from the tree (defaults for those it lacks) as one
    // undo step that also renames the preset. A tree that fails validation is
    // rejected with nothing changed.
    bool applyPresetTree (juce::UndoManager* undo, const juce::ValueTree& tree, const juce::String& name);

    // The preset file as a tree with the lock released, or an invalid tree when
    // the file cannot be read, is not XML or is not a parameter tree.
    juce::ValueTree readPresetFile (const juce::File& file) const;

    // Parsed state or preset text as a parameter tree with the lock released;
    // an invalid tree when there is no text or its root is not a parameter tree.
    juce::ValueTree parameterTreeFrom (std::unique_ptr<juce::XmlElement> xml) const;

    // Every tree that comes in or goes out passes through here: exactly one
    // entry per parameter, in the order the parameters were created, each
    // holding the finite, in-range value the parameter takes from it (a
    // missing or unreadable value gives the default), nothing else, and a clean
    // preset name if it had one. Values are written as the framework writes the
    // parameter's value, so a state saved right after it was restored is the
    // same, byte for byte.
    juce::ValueTree normalisedTree (const juce::ValueTree& tree) const;

    // Without control characters, trimmed, at most 128 bytes.
    static juce::String cleanPresetName (const juce::String& name);

    // The base name a preset saved under the requested name is given before
    // any numbering: trimmed, without the characters file names may not hold,
    // and short enough for the file system. Empty when nothing is left.
    static juce::String presetFileName (const juce::String& requestedName);

    // Never overwrites: a name taken in the folder (ignoring case) gets a numbered sibling.
    juce::Result savePreset (const juce::File& folder, const juce::String& requestedName, const juce::String& extension);


    const juce::Identifier stateType;
    juce::CriticalSection stateLock;
    PresetFolders presetFolders;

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

    static juce::String fitToFileSystem (const juce::String& name);
    // Neither host state nor a preset ever comes back with the loop captured.
    static juce::ValueTree releaseLock (juce::ValueTree tree);
    bool isValidPresetTree (const juce::ValueTree& tree) const;
    void setParametersFrom (const juce::ValueTree& tree);
    void flushParameters();

    std::unique_ptr<GestureUndo> gestureUndo;
    juce::CriticalSection nameLock;
    juce::String currentPresetName { "INIT" };
    NameListener nameListener { *this };

    JUCE_DECLARE_NON_COPYABLE (PresetState)
};
} // namespace kelvane
