#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A preset-bar segment showing an icon, lit amber while pressed. The owner
// gives it its icon, which ends of the bar it rounds and whether the icon is
// filled or outlined.
class IconButton : public juce::Button
{
public:
    explicit IconButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Path icon;
    bool roundLeft = false;
    bool roundRight = false;
    bool filled = false;
};
