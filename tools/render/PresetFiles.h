#pragma once

#include <juce_core/juce_core.h>

// The hosted plug-in is reachable only through VST3, so preset files are read,
// checked and written by a local processor running the plug-in's own code, and
// the values travel between the two as state chunks.

// The state chunk of the preset, or a RenderError when the file is rejected.
juce::MemoryBlock stateFromPreset (const juce::File& file);

// Saves the state as a preset in the user preset folder and returns the file
// written, or throws a RenderError with the reason.
juce::File savePresetFromState (const juce::MemoryBlock& state, const juce::String& name);
