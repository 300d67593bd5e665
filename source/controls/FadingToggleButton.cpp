/*
 * Fades a toggle button's lamp level towards 0 or 1. A state change starts a 60 Hz timer, and each
 * tick closes the gap exponentially over the real time that has passed, until the level reaches
 * its target.
 */
#include "controls/FadingToggleButton.h"

#include <cmath>

namespace kelvane
{
FadingToggleButton::FadingToggleButton (const juce::String& caption, double timeConstant)
    : juce::ToggleButton (caption), timeConstantMs (timeConstant)
{
}

void FadingToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // Presses from other buttons are dropped, so a right click neither presses nor toggles.
    if (e.mods.isLeftButtonDown())
        juce::ToggleButton::mouseDown (e);
}

void FadingToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        juce::ToggleButton::mouseUp (e);
}

void FadingToggleButton::setLevel (float newLevel)
{
    level = newLevel;
    stopTimer();
    repaint();
}

void FadingToggleButton::buttonStateChanged()
{
    const float target = targetLevel();
    // A hidden button takes its target at once and never runs the timer.
    if (! isShowing())
    {
        level = target;
        stopTimer();
    }
    else if (std::abs (level - target) > 0.001f)
    {
        // Resetting lastTick makes the first tick count from this change rather than from an
        // earlier fade.
        lastTick = juce::Time::getMillisecondCounterHiRes();
        startTimerHz (60);
    }
    repaint();
}

void FadingToggleButton::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // A stalled tick counts as at most 100 ms. With a 30 ms constant, a 16.7 ms tick keeps
    // exp(-16.7/30) ≈ 0.57 of the remaining gap.
    const double dt = juce::jlimit (0.0, 100.0, now - lastTick);
    lastTick = now;
    const float target = targetLevel();
    level = target + (level - target) * (float) std::exp (-dt / timeConstantMs);
    if (std::abs (target - level) < 0.005f || ! isShowing())
    {
        level = target;
        stopTimer();
    }
    repaint();
}
} // namespace kelvane
