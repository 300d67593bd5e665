#pragma once

#include "controls/StillClicks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvane
{
// A slider that tells its owner when the user changed the value (mouse,
// wheel, keys) and when the user asked to type one (right click, Return).
// Changes from automation, presets or undo do not pass through here.
//
// Every change the user makes is one host gesture: a drag, an arrow key, or
// a run of wheel notches without a pause between them. Shift-drags are fine
// adjustment; a knob measures drags as hand travel on the screen and answers
// only on its round body; only a still double click of the left button
// resets it.
class UserSlider : public juce::Slider, private juce::Timer
{
public:
    UserSlider();
    ~UserSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool hitTest (int x, int y) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Closes a drag or a run of wheel notches still open, so that its host
    // gesture ends before whatever binds the slider to its parameter goes.
    void endGestures();

    std::function<void (double)> onUserChange;
    std::function<void()> onValueEdit;
    // What a screen reader says for a value; empty: the slider's own text.
    std::function<juce::String (double)> spokenValue;
    // Screen pixels per unit of a knob's drag in the window size it was designed for.
    float handTravelScale = 1.0f;

    // How long a pause ends a run of wheel notches.
    static constexpr int wheelPauseMs = 400;

private:
    void timerCallback() override;
    // Runs a slider handler and reports the value when it moved.
    template <typename Handler>
    auto reportingChange (Handler&& handler);
    double wheelDelta (const juce::MouseWheelDetails&);

    StillClicks clicks;
    double valueAtPress = 0.0;
    std::optional<juce::MouseEvent> openDrag;
    std::unique_ptr<ScopedDragNotification> wheelGesture;
};
} // namespace kelvane
