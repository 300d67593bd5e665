#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The power chip at the end of the preset bar: a left click (released on the
// chip) or Space/Return toggles the bypass. A green power symbol means the
// plug-in is processing; to a screen reader the power is then "on".
class BypassChip : public juce::Component
{
public:
    BypassChip (juce::RangedAudioParameter& bypass, juce::UndoManager* undo);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isBypassed() const { return bypassed; }

private:
    void toggle();

    bool bypassed = false;
    juce::ParameterAttachment attachment;
};
