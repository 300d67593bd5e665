#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvane
{
// A slider that tells its owner when the user changed the value (mouse,
// wheel, keys) and when the user asked to type one (right click, Return).
// Changes from automation, presets or undo do not pass through here.
class UserSlider : public juce::Slider
{
public:
    UserSlider() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    std::function<void (double)> onUserChange;
    std::function<void()> onValueEdit;

private:
    // Runs a slider handler and reports the value when it moved.
    template <typename Handler>
    auto reportingChange (Handler&& handler);
};
} // namespace kelvane
