#pragma once

#include <cmath>
#include <cstdint>

// Deterministic noise from integer hashing: the same picture on every run
// and every machine, without any period that could show as tiling.
namespace artwork
{
inline float hash (int x, int y, int seed)
{
    auto h = (std::uint32_t) x * 0x8da6b343u ^ (std::uint32_t) y * 0xd8163841u ^ (std::uint32_t) seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return (float) (h >> 8) / 16777215.0f;
}

inline float smooth (float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Smoothly interpolated lattice noise, 0..1.
inline float valueNoise (float x, float y, int seed)
{
    const auto x0 = (int) std::floor (x);
    const auto y0 = (int) std::floor (y);
    const float fx = smooth (x - (float) x0);
    const float fy = smooth (y - (float) y0);
    const float top = hash (x0, y0, seed) + (hash (x0 + 1, y0, seed) - hash (x0, y0, seed)) * fx;
    const float bottom = hash (x0, y0 + 1, seed) + (hash (x0 + 1, y0 + 1, seed) - hash (x0, y0 + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// Octaves of value noise, halving the scale each time, 0..1.
inline float fractalNoise (float x, float y, int octaves, int seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        sum += weight * valueNoise (x, y, seed + 31 * i);
        total += weight;
        // Turning each octave hides the lattice the noise is built on.
        const float turnedX = 1.62f * x - 1.18f * y;
        y = 1.18f * x + 1.62f * y;
        x = turnedX;
        weight *= 0.5f;
    }
    return sum / total;
}
} // namespace artwork
