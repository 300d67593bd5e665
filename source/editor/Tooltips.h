#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvane_ui
{
// The fixed tip texts the editor hands out by key; empty for an unknown key.
juce::String tooltipText (const juce::String& key);

// One line when the text is short, otherwise two lines of nearly equal width.
juce::String balanceTooltipText (const juce::String& text);
juce::TextLayout makeTooltipLayout (const juce::String& text);

// The component property that carries a tip for components that are not tooltip clients.
inline const juce::Identifier tooltipProperty { "quendraTooltip" };

// Shows a component's `quendraTooltip` property for components that are not
// tooltip clients, and nothing while a button is held or a dialog is modal.
class TooltipWindow : public juce::TooltipWindow
{
public:
    TooltipWindow (juce::Component* parent, int delayMs);
    ~TooltipWindow() override;

    juce::String getTipFor (juce::Component& component) override;
};

class TooltipStyle : public juce::LookAndFeel_V4
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};
} // namespace kelvane_ui
