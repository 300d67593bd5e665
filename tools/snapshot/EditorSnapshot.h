#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <utility>
#include <vector>

// The whole editor drawn into an image, without a display, after the
// processor behind it has played the demo.
namespace snapshot
{
struct Request
{
    int width = 594, height = 548;
    std::vector<std::pair<juce::String, juce::String>> settings; // parameter ID, value in its own units as typed
    std::optional<juce::File> preset;
    bool lock = false;
};

// Fails with a message for an unknown parameter or a preset that does not load.
juce::Image renderEditor (const Request& request, juce::String& error);
} // namespace snapshot
