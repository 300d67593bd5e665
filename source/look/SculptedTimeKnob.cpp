/*
 * Renders the turning frames of a sculpted knob from an analytic height profile. reliefHeight
 * shapes the knob through warpedRadius; Relief tabulates its heights and normals once in the
 * knob's own frame, and frames only read that table. Each frame turns screen points into the knob
 * frame by its angle, sweeps a shadow map over the turned heights, then shades four sub-samples
 * per pixel and stores a tinted grey with coverage alpha. The frame lambda holds a shared pointer
 * to the Relief, so the table outlives every frame render.
 */
#include "look/SculptedTimeKnob.h"

#include "look/KnobRenderer.h"
#include "look/RenderMath.h"

namespace skin::graphite
{
using namespace kelvane::render;

namespace
{
constexpr double gridExtent = 1.04;
constexpr double screenExtent = 1.29;

double screenCoordinate (double index, int size)
{
    // At size 256, index 128 gives 0 and index 0 gives -1.29; callers negate the result for y so
    // that row 0 is the top.
    return (2.0 * index / size - 1.0) * screenExtent;
}

// Grain fixed to the knob, so it turns with it.
double knobGrain (double lx, double ly)
{
    // The 17000 offset keeps both indices positive across the table (6700 × 1.04 is under 7000),
    // and the unsigned multiply-add into one key wraps rather than overflows.
    const auto gx = (std::uint32_t) (17000 - (int) (lx * -6700.0));
    const auto gy = (std::uint32_t) (19000 - (int) (ly * -6700.0));
    return grainFromHash (gx * 1973u + 89173u + gy * 9277u);
}

double pointerBar (double lx, double ly)
{
    if (ly <= 0.785 || ly >= 0.915 || std::abs (lx) >= 0.011)
        return 0.0;
    // Edges fade over 0.009 at the ends and 0.0025 at the sides: at ly 0.85 and lx 0.01 the mask
    // is 1 × 1 × 0.4 = 0.4.
    return clamp01 ((0.915 - ly) / 0.009) * clamp01 ((ly - 0.785) / 0.009) * clamp01 ((0.011 - std::abs (lx)) / 0.0025);
}

double gaussian (double offset, double width)
{
    const double t = offset / width;
    return std::exp (-t * t);
}

// Below e^-50 the groove term is under half an ulp of any grey level the
// knob has (at least 0.038), so skipping it leaves every value unchanged.
double groove (double rw)
{
    // Centred at warped radius 0.637, beside the dip reliefHeight puts at 0.635; the cut-off
    // starts about 0.106 away, √50 × 0.015.
    const double t = (rw - 0.637) / 0.015;
    return t * t > 50.0 ? 0.0 : 0.019 * std::exp (-t * t);
}

double radius (double x, double y)
{
    return std::sqrt (x * x + y * y);
}

// Grey level of one sub-sample at screen (x, y), radius rho, knob frame (lx, ly).
double shadeSubSample (const SculptedTimeKnob::Relief& relief, double y, double sheen, double rho,
                       double lx, double ly, double sine, double cosine, double lit)
{
    // The normal is turned back by the inverse of the turn applied to lx and ly, so the lights
    // stay fixed on screen while the relief turns.
    const auto grid = relief.normalAt (lx, ly);
    const Vec3 n = normalise ({ grid.x * cosine + grid.y * sine, grid.y * cosine - grid.x * sine, grid.z });
    const double nl = clamp01 (dot (n, keyLight));
    const double nh = clamp01 (dot (n, halfVector));
    const double nf = clamp01 (dot (n, fillLight));
    const double rw = SculptedTimeKnob::warpedRadius (lx, ly);

    // Ambient and fill fall to 0.58 of their value in full shadow, while key diffuse and highlight
    // scale with lit alone: with nf 1 and lit 0, v is 0.101 × 0.58 ≈ 0.059 before the groove.
    double v = (0.066 + 0.035 * nf) * (0.58 + 0.42 * lit) + (0.091 * nl + 0.09 * pow40 (nh)) * lit
             - groove (rw);

    // Only the top face gets the screen-fixed sheen and a faint ripple with a period of about
    // 0.0071 in screen radius.
    if (rw < 0.6)
        v += sheen + 0.0008 * std::sin (880.0 * rho);

    if (rho > 0.975)
    {
        // facing is 1 at the top of the knob and 0 over its lower half, so only the lit upper rim
        // catches this thin light around rho 0.99.
        const double facing = clamp01 (y / std::max (rho, 0.001));
        v += facing * facing * facing * facing * gaussian (rho - 0.99, 0.0065) * lit * 0.16;
    }

    const double m = pointerBar (lx, ly);
    // The pointer mask blends towards the bar's own grey, 0.82 when fully lit and about 0.344 in
    // full shadow.
    return clamp01 ((v + 0.004 * knobGrain (lx, ly)) * (1.0 - m) + (0.58 * lit + 0.42) * 0.82 * m);
}
} // namespace

// heights (cells.size()) works only because cells is declared before heights and so is constructed
// first.
SculptedTimeKnob::Relief::Relief (int threads)
    : cells ((size_t) (cellsPerSide * cellsPerSide)),
      heights (cells.size())
{
    constexpr double step = 0.0008;
    constexpr int last = cellsPerSide - 1;

    // Each row index writes only its own row of both vectors, so rows filled on different threads
    // share no writes.
    kelvane::renderInParallel (cellsPerSide, threads, [this] (int row)
    {
        const double y = (1.0 - 2.0 * row / last) * gridExtent;
        for (int column = 0; column < cellsPerSide; ++column)
        {
            const double x = (2.0 * column / last - 1.0) * gridExtent;
            const double dx = (reliefHeight (x + step, y) - reliefHeight (x - step, y)) / (2.0 * step);
            const double dy = (reliefHeight (x, y + step) - reliefHeight (x, y - step)) / (2.0 * step);
            const Vec3 n = normalise ({ -dx, -dy, 1.0 });
            const auto index = (size_t) (row * cellsPerSide + column);
            cells[index] = { (float) n.x, (float) n.y, (float) n.z, (float) reliefHeight (x, y) };
            heights[index] = cells[index].height;
        }
    });
}

SculptedTimeKnob::Relief::Spot SculptedTimeKnob::Relief::locate (double x, double y)
{
    constexpr double last = cellsPerSide - 1;
    // Grid coordinates run 0..767; clamping just below 767 keeps column + 1 and row + 1 in the
    // table, and points beyond ±1.04 read the edge cells. x = 0 gives gx 383.5: column 383, fx
    // 0.5.
    const double gx = std::clamp ((x / gridExtent + 1.0) * 0.5 * last, 0.0, 766.9999);
    const double gy = std::clamp ((1.0 - y / gridExtent) * 0.5 * last, 0.0, 766.9999);
    const int column = (int) gx, row = (int) gy;
    return { (size_t) (row * cellsPerSide + column), gx - column, gy - row };
}

// Along x on both rows, then along y.
static double bilinear (double topLeft, double topRight, double bottomLeft, double bottomRight, double fx, double fy)
{
    const double upper = topLeft + (topRight - topLeft) * fx;
    const double lower = bottomLeft + (bottomRight - bottomLeft) * fx;
    return upper + (lower - upper) * fy;
}

double SculptedTimeKnob::Relief::heightAt (double x, double y) const
{
    const auto spot = locate (x, y);
    const float* top = &heights[spot.index];
    const float* bottom = top + cellsPerSide;
    return bilinear (top[0], top[1], bottom[0], bottom[1], spot.fx, spot.fy);
}

Vec3 SculptedTimeKnob::Relief::normalAt (double x, double y) const
{
    const auto spot = locate (x, y);
    const Cell* top = &cells[spot.index];
    const Cell* bottom = top + cellsPerSide;
    // Interpolated per component and not renormalised here; shadeSubSample normalises after
    // turning it.
    return { bilinear (top[0].nx, top[1].nx, bottom[0].nx, bottom[1].nx, spot.fx, spot.fy),
             bilinear (top[0].ny, top[1].ny, bottom[0].ny, bottom[1].ny, spot.fx, spot.fy),
             bilinear (top[0].nz, top[1].nz, bottom[0].nz, bottom[1].nz, spot.fx, spot.fy) };
}

double SculptedTimeKnob::warpedRadius (double x, double y)
{
    const double rho = radius (x, y);
    const double s = smoothstep ((rho - 0.68) / 0.28);

    // Inside the lobes' reach the warp is exactly the plain radius.
    if (s <= 0.0)
        return rho / 0.97;

    // atan2 (x, y) counts from the +y axis, so a lobe peak lies along the pointer bar, and lobe to
    // the fourth narrows the peaks. At a peak with s = 1 the divisor is 0.974 × 0.97 ≈ 0.945, so
    // the warped radius reads about 2.6% larger there and the rim draws inward.
    const double lobe = (std::cos (10.0 * std::atan2 (x, y)) + 1.0) / 2.0;
    const double g = lobe * lobe;
    return rho / ((1.0 - s * 0.026 * g * g) * 0.97);
}

// By warped radius: a dome up to 0.392 at 0.6, a dip to 0.382 at 0.635, a ring up to 0.432 at 0.7,
// a slope to 0.387 at 0.865, then the wall down to 0.062 at 1. Each piece starts at the height
// where the one before ends, e.g. 0.432 - 0.045 = 0.387.
double SculptedTimeKnob::reliefHeight (double x, double y)
{
    const double r = warpedRadius (x, y);

    if (r < 0.6)
        return 0.378 + 0.014 * (r / 0.6) * (r / 0.6);
    if (r < 0.635)
        return 0.392 - 0.01 * smoothstep ((r - 0.6) / 0.035);
    if (r < 0.7)
        return 0.382 + 0.05 * smoothstep ((r - 0.635) / 0.065);
    if (r < 0.865)
        return 0.432 - 0.045 * smoothstep ((r - 0.7) / 0.165);
    if (r < 1.0)
        return 0.387 - 0.325 * smoothstep ((r - 0.865) / 0.135);

    return 0.062 - 0.022 * smoothstep ((radius (x, y) - 0.97) / 0.03);
}

// Light comes from the top of the screen: sweeping rows downwards, each column keeps, per slope,
// the highest ray that earlier rows cast into it, and averaging three slopes softens shadow edges.
std::vector<double> SculptedTimeKnob::sweepShadowMap (const Relief& relief, int size, double angle)
{
    constexpr double slopes[3] { 0.8641975308641974, 0.7777777777777777, 0.7070707070707071 };
    const double pixel = 2.58 / size;
    const double sine = std::sin (angle), cosine = std::cos (angle);
    std::vector<double> lit ((size_t) (size * size), 1.0);

    // Every column keeps its own horizons; the columns advance together, row
    // by row, so the relief is read in the order it is laid out.
    std::vector<double> horizons ((size_t) (3 * size), -10.0);

    for (int row = 0; row < size; ++row)
    {
        const double y = -screenCoordinate (row + 0.5, size);
        for (int column = 0; column < size; ++column)
        {
            const double x = screenCoordinate (column + 0.5, size);
            // Off the knob the height is 0, the floor that the knob's shadow falls on.
            const double z = radius (x, y) > 1.0 ? 0.0 : relief.heightAt (x * cosine - y * sine, y * cosine + x * sine);
            double* h = &horizons[(size_t) (3 * column)];
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
            {
                // Starting horizons of -10 leave the first rows lit; each row lowers a horizon by
                // pixel × slope, about 0.0087 at 256 pixels and slope 0.864.
                const double cut = h[k] - pixel * slopes[k];
                // A point well above the horizon scores 1 and one well below scores 0; the 0.002
                // bias lets a point level with the horizon score about 0.76 rather than 0.5.
                sum += 0.5 * std::erfc (((cut - z) - 0.002) / 0.004);
                h[k] = std::max (z, cut);
            }
            lit[(size_t) (row * size + column)] = sum / 3.0;
        }
    }

    return lit;
}

juce::Image SculptedTimeKnob::renderFrame (const Relief& relief, int size, int frame)
{
    const double angle = kelvane::knobFrameAngle (frame);
    const double sine = std::sin (angle), cosine = std::cos (angle);
    const auto lit = sweepShadowMap (relief, size, angle);

    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int row = 0; row < size; ++row)
    {
        // The top face's sheen is fixed to the screen, one value per sub-row.
        double ys[2], sheens[2];
        for (int half = 0; half < 2; ++half)
        {
            ys[half] = -screenCoordinate (row + (half ? 0.75 : 0.25), size);
            // At y = 0.2 the sheen is 0.021 + 0.009 + 0.0016 = 0.0316.
            sheens[half] = 0.021 * gaussian (ys[half] - 0.2, 0.46) + 0.009 + 0.008 * ys[half];
        }

        for (int column = 0; column < size; ++column)
        {
            const double a = lit[(size_t) (row * size + column)];
            double sum = 0.0;
            int count = 0;

            for (int sub = 0; sub < 4; ++sub)
            {
                const double x = screenCoordinate (column + ((sub & 1) ? 0.75 : 0.25), size);
                const double y = ys[sub >> 1];
                const double rho = radius (x, y);
                // Off-knob samples are dropped, so edge pixels average fewer samples and get alpha
                // count × 0.25.
                if (rho > 1.0)
                    continue;

                sum += shadeSubSample (relief, y, sheens[sub >> 1], rho, x * cosine - y * sine, y * cosine + x * sine, sine, cosine, a);
                ++count;
            }

            if (count == 0)
                continue;

            const double mean = sum / count;
            // The red and blue factors match those given to tintedGreyCodec in the constructor.
            storePixel (data, column, row, 0.94 * mean, mean, 0.995 * mean, count * 0.25);
        }
    }

    return image;
}

SculptedTimeKnob::SculptedTimeKnob (int pixelSize, int threads)
    : SculptedTimeKnob (std::make_shared<const Relief> (threads), std::clamp (pixelSize, 64, 384))
{
}

// The frames' colour is (0.94, 1, 0.995) times one grey level.
SculptedTimeKnob::SculptedTimeKnob (std::shared_ptr<const Relief> relief, int pixelSize)
    : KnobFrames (pixelSize, [relief, pixelSize] (int f) { return renderFrame (*relief, pixelSize, f); }, kelvane::tintedGreyCodec (0.94f, 0.995f))
{
}

size_t SculptedTimeKnob::memoryBytes() const
{
    // With 4-byte floats the relief adds 589,824 cells × 20 bytes = 11,796,480 bytes.
    return KnobFrames::memoryBytes (Relief::cellsPerSide * Relief::cellsPerSide * (sizeof (Relief::Cell) + sizeof (float)));
}
} // namespace skin::graphite

namespace kelvane
{
std::shared_ptr<skin::graphite::SculptedTimeKnob> sculptedTimeKnob()
{
    // Built on the first call at 256 pixels and shared by every later caller; C++ makes this
    // static's initialisation thread-safe.
    static const auto knob = std::make_shared<skin::graphite::SculptedTimeKnob> (256);
    return knob;
}
} // namespace kelvane
