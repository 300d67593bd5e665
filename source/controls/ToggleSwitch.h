#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/LeverGlide.h"
#include "look/FilteredImage.h"

namespace kelvane
{
// A two-position slide switch between two labels. A click on either half
// selects that side, the keys move the lever, and the lever glides to its
// new place whichever way the parameter changed.
class ToggleSwitch : public juce::Component
{
public:
    // `invert`: the left position stands for parameter value 1.
    ToggleSwitch (juce::RangedAudioParameter& parameter, juce::String leftLabel, juce::String rightLabel,
                  std::unique_ptr<juce::Drawable> thumb, juce::UndoManager* undo, bool invert);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isLeftSelected() const { return leftSelected; }
    float getPosition() const { return glide.getPosition(); }
    bool isAnimating() const { return glide.isGliding(); }

    juce::Font font;
    juce::Colour activeColour { 0xffefb15a };
    juce::Colour inactiveColour { 0xff555b60 };
    const juce::String leftLabel;
    const juce::String rightLabel;
    // The value as a screen reader says it; empty: the selected label.
    std::function<juce::String()> spokenValue;

private:
    void parameterChanged (float value);
    void select (bool left);
    juce::Colour glowColour() const;

    std::unique_ptr<juce::Drawable> thumb;
    FilteredPicture capTexture;
    const bool invert;
    bool leftSelected = false;
    LeverGlide glide { [this] { repaint(); } };   // 1 = left, 0 = right
    juce::ParameterAttachment attachment;
};
} // namespace kelvane
