#pragma once

// Real controls bound to a real processor's parameters, driven by synthetic
// input.
//
// Mouse events: without a display there is no peer to feed native events
// through, so each event is a juce::MouseEvent built directly on the
// desktop's main mouse source (which exists headless) and handed to the
// component's own handler, in the order the framework delivers them: down,
// drags, up, and for a double click down, up, down (two clicks), up, then
// mouseDoubleClick. The mouse-down position, click count and "moved since
// mouse-down" flag are tracked here the way the framework tracks them.
//
// Undo: the parameter tree records parameter changes with the undo manager
// when it copies the parameters into its tree, which its timer does in a
// running editor; the tests do that copy explicitly (`flush`) after each
// gesture.

#include "processor/DelayProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& targetIn) : target (targetIn) {}

    void down (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        downAt = at;
        downTime = juce::Time::getCurrentTime();
        moved = false;
        buttons = mods;
        target.mouseDown (event (at, mods, clicks));
    }

    void drag (juce::Point<float> to, juce::ModifierKeys extra = {})
    {
        moved = moved || to != downAt;
        target.mouseDrag (event (to, buttons.withFlags (extra.getRawFlags()), 1));
    }

    void up (juce::Point<float> at, int clicks = 1) { target.mouseUp (event (at, buttons, clicks)); }
    void up() { up (downAt); }

    void click (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        down (at, mods);
        up (at);
    }

    // The whole double-click sequence; the double click itself comes last.
    void doubleClick (juce::Point<float> at)
    {
        click (at);
        down (at, juce::ModifierKeys::leftButtonModifier, 2);
        up (at, 2);
        target.mouseDoubleClick (event (at, juce::ModifierKeys::leftButtonModifier, 2));
    }

    void wheel (float deltaX, float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details { deltaX, deltaY, false, false, false };
        target.mouseWheelMove (event (target.getLocalBounds().getCentre().toFloat(), mods, 0), details);
    }

    // Every event gets its own time: sliders drop a wheel event that repeats
    // the last one's time.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks)
    {
        eventTime = eventTime + juce::RelativeTime::milliseconds (20);
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &target, &target, eventTime, downAt, downTime, clicks, moved };
    }

private:
    juce::Component& target;
    juce::Point<float> downAt;
    juce::Time downTime, eventTime = juce::Time::getCurrentTime();
    juce::ModifierKeys buttons;
    bool moved = false;
};

inline juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}

// Counts the change gestures a parameter reports to the host.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

class ControlTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.presetState.getParameter (id); }

    float value (const char* id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // A change that comes from the host, not from the control.
    void setFromHost (const char* id, float v)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (v));
    }

    // Writes the parameters into the tree, recording the changes in the
    // current undo step. A control opens a new step for each gesture.
    void flush() { processor.presetState.copyState(); }

    bool undo()
    {
        flush();
        const bool undone = processor.undoManager.undo();
        flush();
        return undone;
    }

    DelayProcessor processor;
};
