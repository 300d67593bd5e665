#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kelvane
{
// Outlines of the section titles DELAY, LOCK, FILTER and the maker's word
// mark, built on first use and shared for the rest of the run. Users place
// each one by its bounding box.
const std::array<juce::Path, 4>& vectorLetterings();

// The outline of an icon drawing; empty when the text does not parse.
juce::Path iconPathFromSvg (const void* data, size_t size);

// The slide-switch thumb with its grey ramps darkened to about 0.47 of their
// brightness; null when the text does not parse.
std::unique_ptr<juce::Drawable> darkenedSwitchDrawable (const void* data, size_t size);

// The text edit behind darkenedSwitchDrawable: only "stop-color:#" followed by
// one of the known uppercase greys changes. Rows run darkest first, so a
// grey that one row produces is never replaced again by a later row.
juce::String darkenSwitchSvg (juce::String svg);
} // namespace kelvane
