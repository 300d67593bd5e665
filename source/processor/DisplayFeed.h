#pragma once

#include <array>

// One picture of the loop line for the buffer display: peak magnitudes over
// one loop length, oldest bin first, and how far the play position has come.
struct BufferSnapshot
{
    static constexpr int numBins = 228;

    std::array<float, numBins> peaks {};
    int windowSamples = 0;
    int phase = 0;
};
