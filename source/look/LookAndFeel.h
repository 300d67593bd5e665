#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvane
{
// The base look of the editor: the two embedded Geist Mono faces (the
// regular one becomes the default sans-serif face) and the skin's colours
// for every stock widget.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    juce::Font getLabelFont (juce::Label&) override;

    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr mediumTypeface;
};
} // namespace kelvane
