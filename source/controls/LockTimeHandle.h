#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The ribbed grip that sets the locked loop's length (-25 % to +25 % of the
// delay time) along a quarter-circle track around the lock button's upper
// left. It lies over the lock button and answers only while the loop is
// locked, and then only on its track, so every other click reaches the
// button beneath.
class KelvaneLockTimeHandle : public juce::Component, public juce::SettableTooltipClient
{
public:
    KelvaneLockTimeHandle (juce::RangedAudioParameter& lockTimeOffset, juce::UndoManager* undo);
    ~KelvaneLockTimeHandle() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Locks or unlocks the handle and repaints it; only a locked handle is a
    // keyboard stop, since an unlocked one ignores every key.
    void setLocked (bool shouldBeLocked);

    float getValue() const { return value; }
    bool isDragging() const { return dragging; }

    // The grip's angle for a value, in radians clockwise from twelve o'clock.
    static float angleForValue (float percent);

    std::function<void (float)> onUserChange;
    bool locked = false;
    // The value as a screen reader says it.
    std::function<juce::String()> spokenValue;
    // Screen pixels per unit of drag in the window size the handle was designed for.
    float handTravelScale = 1.0f;

    static constexpr float limit = 25.0f;

private:
    void setComplete (float newValue);
    void endDrag();

    float value = 0.0f;
    float dragStartValue = 0.0f;
    bool dragging = false;
    juce::ParameterAttachment attachment;
    juce::Image capTexture;
};

// The grip at angle `angle` on the track: a rounded wedge with the lever cap's
// machined face, three grooves and a small indicator at its inner end.
void drawLockHandleGrip (juce::Graphics&, const juce::Image& capTexture, float angle, bool lit);
