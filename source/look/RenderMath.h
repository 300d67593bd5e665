#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Small vector and shading helpers shared by the offline knob renderers.
namespace kelvane::render
{
struct Vec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

inline double dot (const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 normalise (const Vec3& v)
{
    const double scale = 1.0 / std::sqrt (std::max (dot (v, v), 1.0e-12));
    return { v.x * scale, v.y * scale, v.z * scale };
}

inline double clamp01 (double v) { return std::clamp (v, 0.0, 1.0); }

inline double smoothstep (double t)
{
    t = clamp01 (t);
    return t * t * (3.0 - 2.0 * t);
}

// The knobs are lit from the top of the panel (key), a little from the lower
// left (fill), and seen straight from above.
inline const Vec3 keyLight { 0.0, 0.7893522173763263, 0.6139406135149204 };
inline const Vec3 halfVector { 0.0, 0.43935144615960897, 0.8983152602274216 };
inline const Vec3 fillLight { 0.21223817998900446, -0.5518192679714116, 0.806505083958217 };

// A well-mixing 32-bit integer hash; its low 16 bits become grain in [-0.5, 0.5].
inline double grainFromHash (std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return (double) (h & 0xffffu) / 65535.0 - 0.5;
}

// Forty is high enough that the highlight stays tight; squaring keeps it cheap
// in the inner loops, which run hundreds of millions of times per process.
inline double pow40 (double v)
{
    const double v2 = v * v, v4 = v2 * v2, v8 = v4 * v4, v16 = v8 * v8, v32 = v16 * v16;
    return v32 * v8;
}

inline std::uint8_t toByte (double v) { return (std::uint8_t) (255.0 * clamp01 (v) + 0.5); }

// Stores a straight (not premultiplied) colour, each channel rounded to 8 bits.
inline void storePixel (juce::Image::BitmapData& data, int x, int y, double r, double g, double b, double a)
{
    auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
    pixel->setARGB (toByte (a), toByte (r), toByte (g), toByte (b));
    pixel->premultiply();
}
} // namespace kelvane::render
