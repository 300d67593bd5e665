#include "controls/UserSlider.h"

namespace kelvane
{
template <typename Handler>
auto UserSlider::reportingChange (Handler&& handler)
{
    const double before = getValue();
    auto reportIfMoved = [&]
    {
        if (getValue() != before && onUserChange)
            onUserChange (getValue());
    };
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
    if (e.mods.isRightButtonDown() && onValueEdit)
    {
        onValueEdit();
        return;
    }
    reportingChange ([&] { juce::Slider::mouseDown (e); });
}

void UserSlider::mouseDrag (const juce::MouseEvent& e)
{
    reportingChange ([&] { juce::Slider::mouseDrag (e); });
}

void UserSlider::mouseUp (const juce::MouseEvent& e)
{
    reportingChange ([&] { juce::Slider::mouseUp (e); });
}

void UserSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    reportingChange ([&] { juce::Slider::mouseDoubleClick (e); });
}

void UserSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    reportingChange ([&] { juce::Slider::mouseWheelMove (e, wheel); });
}

bool UserSlider::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey && onValueEdit)
    {
        onValueEdit();
        return true;
    }
    return reportingChange ([&] { return juce::Slider::keyPressed (key); });
}
} // namespace kelvane
