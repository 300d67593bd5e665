#pragma once

#include "controls/FadingToggleButton.h"
#include "look/FilteredImage.h"

namespace skin
{
// The large round lamp button: a greyed picture of the lamp that lights up
// into its amber picture, with an engraved caption that glows when lit.
// Only the round lamp takes clicks, not the corners of its square.
class NaturalAmberLockButton : public kelvane::FadingToggleButton
{
public:
    explicit NaturalAmberLockButton (const juce::String& caption);

    // Without a valid unlit picture the unlit look is the lit one greyed; an
    // editor that opens many times passes its greyed picture in ready-made.
    void setImages (juce::Image lit, juce::Image unlit);

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The cool grey the unlit lamp is drawn in, pixel by pixel, alpha kept.
    static juce::Image coolGrey (const juce::Image& source);

    juce::Font font { 7.5f };

private:
    kelvane::FilteredPicture litImage, baseImage;
};
} // namespace skin
