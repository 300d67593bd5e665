/*
 * Eases position towards target on a 60 Hz timer and calls step after every tick, the settling one
 * included. snapTo jumps straight to the target without calling step.
 */
#include "controls/LeverGlide.h"

#include <cmath>

namespace kelvane
{
void LeverGlide::snapTo (float newTarget)
{
    stopTimer();
    position = target = newTarget;
}

void LeverGlide::glideTo (float newTarget)
{
    target = newTarget;
    startTimerHz (60);
}

void LeverGlide::timerCallback()
{
    position += (target - position) * 0.25f;
    if (std::abs (target - position) < 0.002f)
    {
        position = target;
        stopTimer();
    }
    step();
}
} // namespace kelvane
