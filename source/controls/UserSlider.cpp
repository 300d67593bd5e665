/*
 * Wraps juce::Slider's mouse, wheel and key handlers so that reportingChange reports each change
 * the user makes through onUserChange, by comparing the value before and after the base handler
 * runs. A left-button drag lives in openDrag from mouseDown to mouseUp. The wheel opens a
 * ScopedDragNotification that the timer closes after wheelPauseMs without a notch. endGestures
 * closes both, and each new press or key calls it first. Drags reach the base class rewritten as
 * press position plus scaled travel.
 */
#include "controls/UserSlider.h"

#include "controls/HandTravel.h"

#include <cmath>

namespace kelvane
{
namespace
{
    double stepSize (const juce::Slider& slider)
    {
        // With no interval, the accessible step is 1% of the range: a 0 to 10 slider steps by 0.1.
        return slider.getInterval() != 0.0 ? slider.getInterval() : slider.getRange().getLength() * 0.01;
    }

    // The slider's own accessibility, with the value spoken the way its owner words it.
    class UserSliderAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit UserSliderAccessibility (UserSlider& sliderIn)
            : juce::AccessibilityHandler (sliderIn, juce::AccessibilityRole::slider, {},
                                          Interfaces { std::make_unique<Value> (sliderIn) }),
              slider (sliderIn)
        {
        }

        juce::String getHelp() const override { return slider.getTooltip(); }

    private:
        class Value : public juce::AccessibilityValueInterface
        {
        public:
            explicit Value (UserSlider& s) : slider (s) {}

            bool isReadOnly() const override { return false; }
            double getCurrentValue() const override { return slider.getValue(); }

            void setValue (double newValue) override
            {
                // A value set by a screen reader is wrapped in a drag notification so the host
                // sees it as one gesture.
                const juce::Slider::ScopedDragNotification gesture (slider);
                slider.setValue (newValue, juce::sendNotificationSync);
            }

            juce::String getCurrentValueAsString() const override
            {
                return slider.spokenValue ? slider.spokenValue (slider.getValue()) : slider.getTextFromValue (slider.getValue());
            }

            void setValueAsString (const juce::String& text) override { setValue (slider.getValueFromText (text)); }

            AccessibleValueRange getRange() const override
            {
                return { { slider.getMinimum(), slider.getMaximum() }, stepSize (slider) };
            }

        private:
            UserSlider& slider;
        };

        UserSlider& slider;
    };
} // namespace

UserSlider::UserSlider() = default;

UserSlider::~UserSlider()
{
    endGestures();
}

template <typename Handler>
auto UserSlider::reportingChange (Handler&& handler)
{
    const double before = getValue();
    auto reportIfMoved = [&]
    {
        // The value is read again after the handler; if it ends equal to before, nothing is
        // reported, even if it moved in between.
        if (getValue() != before && onUserChange)
            onUserChange (getValue());
    };
    // A handler that returns a value, such as keyPressed's, has it passed back after the report; a
    // void one just runs.
    if constexpr (std::is_void_v<decltype (handler())>)
    {
        handler();
        reportIfMoved();
    }
    else
    {
        const auto result = handler();
        reportIfMoved();
        return result;
    }
}

void UserSlider::mouseDown (const juce::MouseEvent& e)
{
    // Closes any open wheel run or drag before this press starts its own gesture.
    endGestures();
    clicks.pressed (e);
    // Kept so mouseUp can tell a still click from one that turned a knob.
    valueAtPress = getValue();
    if (e.mods.isRightButtonDown() && onValueEdit)
    {
        onValueEdit();
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;
    reportingChange ([&] { juce::Slider::mouseDown (e); });
    // Only a left press opens a drag. mouseDrag and mouseUp ignore events without one, so the base
    // class never sees a drag it did not start.
    openDrag.emplace (e);
}

void UserSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! openDrag)
        return;
    // A knob turns by the hand's travel on the screen; a linear slider's thumb
    // follows the pointer, more slowly with Shift.
    const auto travel = isRotary() ? handTravel (*this, e, handTravelScale)
                                   : (e.position - e.mouseDownPosition) * (e.mods.isShiftDown() ? fineDragRatio : 1.0f);
    // The base slider sees the press position plus the computed travel, never the raw pointer, so
    // scaling by Shift or hand travel takes effect.
    const auto moved = e.withNewPosition (e.mouseDownPosition + travel);
    reportingChange ([&] { juce::Slider::mouseDrag (moved); });
}

void UserSlider::mouseUp (const juce::MouseEvent& e)
{
    // A linear thumb jumps to the press, which is no movement of the hand.
    clicks.released (e, isRotary() && getValue() != valueAtPress);
    // The still-click check runs before this return, so right clicks and presses that opened no
    // drag are recorded too.
    if (! openDrag)
        return;
    openDrag.reset();
    reportingChange ([&] { juce::Slider::mouseUp (e); });
}

void UserSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The base reset runs only when clicks accepts the double click as still; otherwise it is
    // dropped.
    if (clicks.makeADoubleClick())
        reportingChange ([&] { juce::Slider::mouseDoubleClick (e); });
}

void UserSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const double delta = wheelDelta (wheel);
    // Disabled, wheel-off, button-held or zero-delta cases go to the base handler with no gesture
    // opened.
    if (! isEnabled() || ! isScrollWheelEnabled() || e.mods.isAnyMouseButtonDown() || delta == 0.0)
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }
    // The first notch of a run opens a gesture. Each notch restarts the timer, so the gesture
    // stays open until a pause of wheelPauseMs.
    if (wheelGesture == nullptr)
        wheelGesture = std::make_unique<ScopedDragNotification> (*this);
    startTimer (wheelPauseMs);
    // The step is at least one interval and keeps the wheel's sign. With interval 1 and delta 0.3
    // it is 1; with delta -2.5 it is -2.5.
    const double step = juce::jmax (getInterval(), std::abs (delta)) * (delta < 0.0 ? -1.0 : 1.0);
    reportingChange ([&] { setValue (snapValue (getValue() + step, notDragging), juce::sendNotificationSync); });
}

// The framework's notch: 15 % of the slider's length, at least one step.
double UserSlider::wheelDelta (const juce::MouseWheelDetails& wheel)
{
    // The larger axis wins, with horizontal motion negated, and a reversed wheel flips the sign.
    const float amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) * (wheel.isReversed ? -1.0f : 1.0f);
    const double value = getValue();
    // Clamped to the track: from proportion 0.95 with amount 1, the position stops at 1.0, and at
    // either end a notch yields 0.
    const double position = juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + amount * 0.15);
    return proportionOfLengthToValue (position) - value;
}

void UserSlider::timerCallback()
{
    stopTimer();
    wheelGesture.reset();
}

void UserSlider::endGestures()
{
    // Reusing the timer callback stops the timer and closes any open wheel gesture.
    timerCallback();
    if (openDrag)
    {
        const auto press = *openDrag;
        openDrag.reset();
        // The base mouseUp receives the saved press event, which ends the drag it opened in
        // mouseDown.
        juce::Slider::mouseUp (press);
    }
}

bool UserSlider::keyPressed (const juce::KeyPress& key)
{
    // Return opens the value editor instead of reaching the base handler.
    if (key.getKeyCode() == juce::KeyPress::returnKey && onValueEdit)
    {
        onValueEdit();
        return true;
    }
    endGestures();
    return reportingChange ([&]
    {
        // An arrow key is a gesture of its own; any other key passes through untouched.
        std::optional<ScopedDragNotification> gesture;
        // Only an arrow without modifiers opens a gesture, and it closes when the lambda returns
        // after the base class has handled the key.
        for (const int arrow : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
            if (key.getKeyCode() == arrow && ! key.getModifiers().isAnyModifierKeyDown())
                gesture.emplace (*this);
        return juce::Slider::keyPressed (key);
    });
}

bool UserSlider::hitTest (int x, int y)
{
    if (! isRotary())
        return juce::Slider::hitTest (x, y);
    const auto body = getLocalBounds().toFloat();
    const float radius = juce::jmin (body.getWidth(), body.getHeight()) / 2.0f;
    // Pixel centres are tested against the circle inscribed in the bounds: a 40 by 60 knob answers
    // within 20 of its centre.
    return body.getCentre().getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }) <= radius;
}

std::unique_ptr<juce::AccessibilityHandler> UserSlider::createAccessibilityHandler()
{
    return std::make_unique<UserSliderAccessibility> (*this);
}
} // namespace kelvane
