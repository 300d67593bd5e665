/*
 * Renders a pill-shaped cap pixel by pixel. Each pixel centre becomes (u, v) in units of the short
 * half-extent, and shapeDistance places it relative to the rim. Pixels inside get a grey from a
 * shaded height field plus a small fixed noise, with alpha taken from coverage. Swapping the axes
 * turns the same code into the vertical cap, and each cap is rendered once into a static image.
 */
#include "controls/LeverCaps.h"

#include <cmath>

namespace kelvane
{
namespace leverCap
{
    namespace
    {
        // 606 = 2 × (132 + 171): the straight half plus one round end, on each side. 342 = 2 ×
        // 171.
        constexpr int longSide = 606;
        constexpr int shortSide = 342;
        constexpr double halfExtent = 171.0;
        constexpr double straightHalfLength = 0.77193;  // 132 / 171
        constexpr double plateau = 0.78;
        // Pixels at distance 1.005 or beyond stay transparent.
        constexpr double skipDistance = 1.005;
        // Sample spacing for the central differences that give the height field's slope.
        constexpr double step = 0.001;

        double smoothstep (double t)
        {
            t = juce::jlimit (0.0, 1.0, t);
            return t * t * (3.0 - 2.0 * t);
        }

        double square (double v) { return v * v; }

        // The grip groove across the cap, slightly off centre.
        double notch (double L, double Q)
        {
            return std::exp (-square ((L + 0.035) / 0.085) - square (juce::jmax (std::abs (Q) - 0.48, 0.0) / 0.12));
        }

        double height (double L, double Q)
        {
            const double r = shapeDistance (L, Q);
            // Inside the plateau the top rises slightly outward and dips at the notch. Beyond it
            // the height falls smoothly from 0.247 to zero at distance 1.0, matching the plateau's
            // edge value of 0.235 + 0.012.
            if (r < plateau)
                return 0.235 + 0.012 * square (r / plateau) - 0.025 * notch (L, Q);
            return 0.247 * (1.0 - smoothstep ((r - plateau) / 0.22));
        }

        int brightness (double u, double v, bool horizontal, int x, int y)
        {
            // For a vertical cap the lambda swaps the arguments, so height always receives the
            // along-cap coordinate first.
            const auto h = [horizontal] (double su, double sv) { return horizontal ? height (su, sv) : height (sv, su); };
            // Negated central differences form an unnormalised surface normal (sx, sy, 1), which
            // is divided by len below.
            const double sx = -(h (u + step, v) - h (u - step, v)) / (2.0 * step);
            const double sy = -(h (u, v + step) - h (u, v - step)) / (2.0 * step);
            const double len = std::sqrt (sx * sx + sy * sy + 1.0);

            // The specular term (exponent 22) and the diffuse term are clamped dot products of
            // that normal with fixed light directions.
            const double specular = std::pow (juce::jmax (0.0, (-0.23 * sx - 0.29 * sy + 0.929) / len), 22.0);
            const double diffuse = juce::jmax (0.0, (-0.43 * sx - 0.54 * sy + 0.723) / len);
            // A fixed integer hash of the pixel position, mapped to -1..1, so every render comes
            // out identical.
            const double noise = (double (((y * 17 + 1973) * x + y * 9277) % 101) - 50.0) / 50.0;

            const double L = horizontal ? u : v;
            const double Q = horizontal ? v : u;
            double value = 5.0 * specular + 29.0 * diffuse + 23.0 + 0.48 * noise;
            // The plateau is darkened by 3.7 and the notch by up to 4 before the result is rounded
            // and clamped to 0..255.
            if (shapeDistance (L, Q) < plateau)
                value -= 3.7;
            value -= 4.0 * notch (L, Q);

            return juce::jlimit (0, 255, (int) std::nearbyint (value));
        }
    } // namespace

    double shapeDistance (double L, double Q)
    {
        // Only the along-cap excess beyond the straight half-length counts, which makes the
        // straight section's distance just |Q| and rounds the ends. For example, L = 1 and Q = 0
        // give 1 − 0.77193 ≈ 0.228.
        return std::sqrt (square (juce::jmax (std::abs (L) - straightHalfLength, 0.0)) + Q * Q);
    }

    int coverage (double d)
    {
        // Alpha falls linearly from 255 at distance 0.995 to 0 at 1.005; distance 1.0 gives 127.
        return (int) (juce::jlimit (0.0, 1.0, (skipDistance - d) * 100.0) * 255.0);
    }

    juce::Image render (bool horizontal)
    {
        const int width = horizontal ? longSide : shortSide;
        const int height = horizontal ? shortSide : longSide;
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                // Adding 0.5 samples each pixel's centre. On a horizontal cap, x = 605 gives u ≈
                // 1.769, a distance of about 0.997 on the centre row, so the pixel is partly
                // covered.
                const double u = (x + 0.5 - width * 0.5) / halfExtent;
                const double v = (y + 0.5 - height * 0.5) / halfExtent;
                const double d = horizontal ? shapeDistance (u, v) : shapeDistance (v, u);
                if (d >= skipDistance)
                    continue;

                const auto grey = (juce::uint8) brightness (u, v, horizontal, x, y);
                // The green and blue channels sit one step above red.
                const auto cyan = (juce::uint8) (grey + 1);
                pixels.setPixelColour (x, y, juce::Colour (grey, cyan, cyan, (juce::uint8) coverage (d)));
            }
        }

        return image;
    }
} // namespace leverCap

juce::Image makeHorizontalLeverCap()
{
    // The function-local static renders on the first call only. Each returned Image shares that
    // render's pixel data.
    static const juce::Image rendered = leverCap::render (true);
    return rendered;
}

juce::Image makeVerticalLeverCap()
{
    static const juce::Image rendered = leverCap::render (false);
    return rendered;
}
} // namespace kelvane
