#pragma once

#include "look/KnobFrames.h"
#include "look/RenderMath.h"
#include "look/RenderThreads.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace skin::graphite
{
// The large delay-time knob: a domed, ten-lobed knob with a raised ring and a
// short light pointer bar, rendered from a height field at every 1.5 degrees
// with self-shadows that follow the turn. The relief is tabulated (on
// `threads` threads) when this is constructed; each frame is rendered when
// first asked for.
class SculptedTimeKnob : public kelvane::KnobFrames
{
public:
    explicit SculptedTimeKnob (int pixelSize, int threads = kelvane::renderThreadCount());

    size_t memoryBytes() const;

    // The knob's relief tabulated once, so that every frame needs only
    // bilinear look-ups in the knob's own frame.
    class Relief
    {
    public:
        struct Cell
        {
            float nx, ny, nz, height;
        };

        explicit Relief (int threads);
        double heightAt (double x, double y) const;
        kelvane::render::Vec3 normalAt (double x, double y) const;

        static constexpr int cellsPerSide = 768;

    private:
        struct Spot
        {
            size_t index;
            double fx, fy;
        };
        static Spot locate (double x, double y);

        std::vector<Cell> cells;
        std::vector<float> heights; // the heights again, packed for the shadow sweep
    };

    // The radius the outline is scalloped by: ten lobes near the rim.
    static double warpedRadius (double x, double y);
    static double reliefHeight (double x, double y);

    // How lit each pixel of a size x size frame turned by `angle` is (0..1),
    // row by row: a horizon swept down every column towards the light.
    static std::vector<double> sweepShadowMap (const Relief&, int size, double angle);

    static juce::Image renderFrame (const Relief&, int size, int frame);

private:
    SculptedTimeKnob (std::shared_ptr<const Relief>, int pixelSize);
};
} // namespace skin::graphite

namespace kelvane
{
std::shared_ptr<skin::graphite::SculptedTimeKnob> sculptedTimeKnob();
} // namespace kelvane
