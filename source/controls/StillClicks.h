#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvane
{
// The framework counts any two presses of the same button within 400 ms as
// a double click, even when each moved the control a little or both were
// right clicks. A reset asks for more: two left-button clicks in a row,
// neither of which moved the pointer or the value.
class StillClicks
{
public:
    void pressed (const juce::MouseEvent& e)
    {
        leftOnly = e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown() && ! e.mods.isMiddleButtonDown();
    }

    void released (const juce::MouseEvent& e, bool valueMoved)
    {
        const bool still = leftOnly && ! valueMoved && e.position.getDistanceFrom (e.mouseDownPosition) <= 2.0f;
        stillInARow = still ? stillInARow + 1 : 0;
    }

    bool makeADoubleClick() const { return stillInARow >= 2; }

private:
    bool leftOnly = false;
    int stillInARow = 0;
};
} // namespace kelvane
