#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvane
{
// What a screen reader learns about one of the panel's own controls: its
// title (the component's), its role, and its value in words ("375 ms",
// "on"). Values change through the control's own keys, not through here.
class ControlAccessibility : public juce::AccessibilityHandler
{
public:
    ControlAccessibility (juce::Component& control, juce::AccessibilityRole controlRole, std::function<juce::String()> valueText);
};
} // namespace kelvane
