#pragma once

// The input gain ramps in double with its own linear ramp so that a settled
// unity gain leaves the block untouched, bit for bit.
struct InputGainRamp
{
    double current = 1.0;
    double target = 1.0;
    double step = 0.0;
    int rampLength = 1;
    int countdown = 0;
};
