#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvane
{
// Machined pill-shaped lever caps, lit from the upper left, rendered pixel by
// pixel from a height field. The first call renders; every call hands out
// that render, whose pixels all controls share and none draws into.
juce::Image makeHorizontalLeverCap();   // 606 x 342
juce::Image makeVerticalLeverCap();     // 342 x 606

namespace leverCap
{
    // Renders a cap from scratch (the makers above keep the first render).
    juce::Image render (bool horizontal);

    // Distance of a point from the cap's centre line in units of the cap's
    // short half-extent: 1 is the rim. L runs along the cap, Q across it.
    double shapeDistance (double L, double Q);

    // 8-bit coverage of a pixel at distance d: a one-pixel anti-aliased rim.
    int coverage (double d);
} // namespace leverCap
} // namespace kelvane
