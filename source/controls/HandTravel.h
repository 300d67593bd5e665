#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvane
{
// How far a drag has gone since its press, in the control's own units at
// `pixelScale` screen pixels per unit: the hand's movement on the screen,
// so a control scaled up with its window still takes the same movement.
// Holding Shift makes it `fineRatio` of that, for fine adjustment.
constexpr float fineDragRatio = 0.25f;

juce::Point<float> handTravel (const juce::Component& control, const juce::MouseEvent& e, float pixelScale,
                               float fineRatio = fineDragRatio);
} // namespace kelvane
