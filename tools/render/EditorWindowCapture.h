#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The plug-in's own editor opened in a real window, the way a host shows
// it, and read back from the screen.

// A display without a window manager lacks atoms the framework only looks
// up, never creates; the first window would then fail with BadAtom. Creates
// them; call before the framework opens the display. Throws RenderError when
// there is no display.
void prepareDisplayForWindows();

// Opens the editor in a window (resized as a host would when a size is
// given), lets it run for a moment and returns the window's pixels as the
// screen shows them.
juce::Image captureEditorWindow (juce::AudioPluginInstance& plugin, std::optional<WindowSize> size);

juce::MemoryBlock pngData (const juce::Image& image);
