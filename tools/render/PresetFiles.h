#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// The hosted plug-in is reachable only through VST3, so preset files are read,
// checked and written by a local processor running the plug-in's own code, and
// the values travel between the two as state chunks.

// The preset file a --preset argument means: a file when it names one (or
// has a path or the extension), otherwise the factory or user preset of that
// name, ignoring case. A UsageError when there is none.
juce::File findPreset (const juce::String& nameOrFile);

// Every preset the plug-in lists, with the folder it comes from.
void listPresets (std::ostream& out);

// The state chunk of the preset, or a RenderError when the file is rejected.
juce::MemoryBlock stateFromPreset (const juce::File& file);

// A state chunk read from a file, or a UsageError when it is not the
// plug-in's state.
juce::MemoryBlock stateFromFile (const juce::File& file);

// Checks that a new user preset can be saved under the name without
// numbering it or hiding a factory preset; the name it is saved under.
juce::String checkNewPresetName (const juce::String& requested);

// Saves the state as a preset in the user preset folder and returns the file
// written, or throws a RenderError with the reason.
juce::File savePresetFromState (const juce::MemoryBlock& state, const juce::String& name);
