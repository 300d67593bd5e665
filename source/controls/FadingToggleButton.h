#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvane
{
// A toggle button whose lamp fades towards its toggle state with an
// exponential approach, independent of timer jitter. The timer runs only
// while the lamp moves; a button that is not showing snaps at once.
class FadingToggleButton : public juce::ToggleButton, protected juce::Timer
{
public:
    FadingToggleButton (const juce::String& caption, double timeConstantMs);

    void buttonStateChanged() override;
    // Only the left button presses a lamp button.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    float getLevel() const { return level; }
    bool isFading() const { return isTimerRunning(); }

    // Shows a level without a transition (a fresh button, or a still picture).
    void setLevel (float newLevel);

protected:
    void timerCallback() override;
    float targetLevel() const { return getToggleState() ? 1.0f : 0.0f; }

    float level = 0.0f;
    double lastTick = 0.0;

private:
    const double timeConstantMs;
};
} // namespace kelvane
