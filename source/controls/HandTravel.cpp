/*
 * Measures the drag in global coordinates, so a scaled control counts the same hand movement. For
 * example, 40 pixels at pixelScale 2 gives 20 units, or 5 with Shift held.
 */
#include "controls/HandTravel.h"

namespace kelvane
{
juce::Point<float> handTravel (const juce::Component& control, const juce::MouseEvent& e, float pixelScale, float fineRatio)
{
    const auto onScreen = control.localPointToGlobal (e.position) - control.localPointToGlobal (e.mouseDownPosition);
    return onScreen / pixelScale * (e.mods.isShiftDown() ? fineRatio : 1.0f);
}
} // namespace kelvane
