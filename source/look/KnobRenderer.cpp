/*
 * Ray-traces a knob solid of revolution, given as 15 (radius, height) profile points, and builds
 * its frames and shadows from the samples. intersectKnob tests a ray against the cone between each
 * pair of points and against a flat cap. traceKnobSample shades the hit of one vertical ray, and
 * renderKnobSamples fills a grid of two samples a pixel in each direction. The graphite bank
 * shades the pixels no angle changes once into a still picture, reshades only the turning pixels
 * per frame, and stores each frame as those pixels alone.
 */
#include "look/KnobRenderer.h"

#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace kelvane
{
using render::Vec3;

namespace
{
using Profile = std::array<std::pair<double, double>, 15>; // (radius, height), bottom to top

const Profile& profilePoints (int profile)
{
    // Consecutive heights differ in both tables, which intersectKnob needs in order to compute
    // each segment's slope.
    static const Profile graphite { { { 1.0, 0.022 }, { 1.0, 0.037 }, { 0.992, 0.058 }, { 0.963, 0.082 },
                                      { 0.792, 0.132 }, { 0.734, 0.155 }, { 0.721, 0.18 }, { 0.642, 0.77 },
                                      { 0.624, 0.878 }, { 0.618, 0.916 }, { 0.608, 0.944 }, { 0.594, 0.961 },
                                      { 0.574, 0.963 }, { 0.55, 0.946 }, { 0.545, 0.935 } } };
    static const Profile domed { { { 1.0, 0.022 }, { 1.0, 0.04 }, { 0.992, 0.058 }, { 0.97, 0.062 },
                                   { 0.94, 0.135 }, { 0.915, 0.235 }, { 0.89, 0.32 }, { 0.839, 0.387 },
                                   { 0.78, 0.402 }, { 0.72, 0.425 }, { 0.679, 0.432 }, { 0.616, 0.382 },
                                   { 0.582, 0.392 }, { 0.4, 0.384 }, { 0.0, 0.378 } } };
    // Profile 2 selects the domed shape; any other value falls back to graphite.
    return profile == 2 ? domed : graphite;
}

// The cap's height and radius equal the graphite profile's last point, so the flat disc closes its
// top.
constexpr double capHeight = 0.935;
constexpr double capRadius = 0.545;
// A t at or beyond this means the ray hit nothing.
constexpr double missed = 1.0e9;

// Every ring of the solid throws a disc down and away from the key light,
// blurrier the higher it sits.
struct ShadowDisc
{
    double centreY, radius, softness;
};

std::vector<ShadowDisc> makeShadowDiscs (int profile)
{
    const auto& points = profilePoints (profile);
    std::vector<ShadowDisc> discs;
    for (size_t k = 1; k < points.size(); ++k)
    {
        // Five points per segment, ends included, so 14 segments give 70 discs and each shared end
        // appears twice.
        for (double t : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            const double r = points[k - 1].first + (points[k].first - points[k - 1].first) * t;
            const double h = points[k - 1].second + (points[k].second - points[k - 1].second) * t;
            // Each disc drops in v by height × 0.9/0.7 and softens with height: at h 0.5 the
            // centre is -0.643 and the softness 0.0965.
            discs.push_back ({ -h * 0.9 / 0.7, r, 0.145 * h + 0.024 });
        }
    }
    return discs;
}

const std::vector<ShadowDisc>& shadowDiscs (int profile)
{
    static const std::vector<ShadowDisc> graphite = makeShadowDiscs (0);
    static const std::vector<ShadowDisc> domed = makeShadowDiscs (2);
    return profile == 2 ? domed : graphite;
}

// Soft occlusion of a side hit: a 5 x 5 fan of rays towards the key light.
double softVisibility (const KnobHit& hit, int profile)
{
    static const std::vector<Vec3> directions = []
    {
        std::vector<Vec3> fan;
        for (int a = -2; a <= 2; ++a)
            for (int b = -2; b <= 2; ++b)
                fan.push_back (render::normalise ({ 0.045 * b, 0.9 + 0.045 * a, 0.7 }));
        return fan;
    }();

    // The origin is nudged 0.002 along the normal so the rays do not hit the surface they start
    // on.
    const Vec3 origin { hit.position.x + 0.002 * hit.normal.x,
                        hit.position.y + 0.002 * hit.normal.y,
                        hit.position.z + 0.002 * hit.normal.z };
    int open = 0;
    for (const auto& direction : directions)
        if (intersectKnob (profile, origin, direction, true).t >= missed)
            ++open;

    // There are 25 rays at 0.04 each, so visibility runs from 0 to 1 in steps of 0.04.
    return 0.04 * open;
}

double graphiteGrain (const Vec3& p)
{
    // The position is cut into cells 1/6700 wide, with x negated, and hashed, so the grain is tied
    // to the position and every point of a cell hashes alike.
    const auto ix = (std::uint32_t) (int) (p.x * -6700.0);
    const auto iy = (std::uint32_t) (int) (p.y * 6700.0);
    return render::grainFromHash (9277u * iy - 1973u * ix + 209893173u);
}

double planarRadius (const Vec3& p)
{
    // Floored at 0.001 so the divisions by it near the axis stay finite.
    return std::max (std::hypot (p.x, p.y), 0.001);
}

void overlayPointerInlay (double along, double across, double colour[3])
{
    // The inlay's half-width grows with along from 0.022. Before along 0.398 the distance is taken
    // from the point (0.398, 0), which rounds the inner end.
    const double w = 0.022 + 0.008 * render::clamp01 ((along - 0.39) / 0.18);
    const double dist = along >= 0.398 ? std::abs (across) : std::hypot (along - 0.398, across);
    // m is the inlay's coverage with a 0.003-wide soft edge; e adds a faint bright line peaking
    // 0.003 outside that edge.
    const double m = render::clamp01 ((w - dist) / 0.003);
    const double edge = (std::abs (across) - w - 0.003) / 0.003;
    const double e = 0.045 * std::exp (-edge * edge);
    const double inlay[3] { 0.016, 0.019, 0.02 };

    for (int c = 0; c < 3; ++c)
        colour[c] = (1.0 - m) * render::clamp01 (colour[c] + e) + m * inlay[c];
}

void overlayFlangeMark (const KnobSample& sample, const KnobRenderSettings& settings,
                        double along, double across, double colour[3])
{
    // The mark covers along 0.804 to 0.966 and a band 0.031 either side of the pointer axis, each
    // edge soft.
    const double m = render::clamp01 ((along - 0.804) / 0.01)
                   * render::clamp01 ((0.031 - std::abs (across)) / 0.004)
                   * render::clamp01 ((0.966 - along) / 0.009);
    // Its brightness follows how the surface faces the key light and the soft occlusion.
    const double lit = (0.82 + 0.15 * render::clamp01 (render::dot (sample.normal, render::keyLight)))
                     * (0.4 + 0.6 * sample.visibility);

    for (int c = 0; c < 3; ++c)
        colour[c] = m * lit * settings.markColour[c] + (1.0 - m) * colour[c];
}

void setGraphiteColour (double v, double colour[3])
{
    // A grey a little short in red and blue: v 0.1 gives 0.094, 0.1, 0.0995.
    colour[0] = 0.94 * v;
    colour[1] = v;
    colour[2] = 0.995 * v;
}

KnobSample traceKnobSample (const KnobRenderSettings& settings, double u, double v)
{
    KnobSample sample;
    const auto hit = intersectKnob (settings.profile, { u, v, 4.0 }, { 0.0, 0.0, -1.0 });

    if (hit.t < missed)
    {
        sample.t = hit.t;
        sample.position = hit.position;
        sample.normal = hit.normal;
        sample.topCap = hit.topCap;
        sample.colour[3] = 1.0;

        if (settings.surfaceModel == 1)
        {
            // Only side hits cast the 25 occlusion rays; the cap keeps the sample's default
            // visibility.
            if (! hit.topCap)
                sample.visibility = softVisibility (hit, settings.profile);
            setGraphiteColour (shadeKnobSurface (sample, settings, sample.visibility), sample.colour);
        }
    }

    if (settings.groundShadow)
        sample.ground = knobGroundShadow (settings.profile, u, v);

    return sample;
}

double sampleCoordinate (int index, int samplesPerSide, double extent)
{
    // Cell centres across [-extent, extent]: four samples at extent 1 give -0.75, -0.25, 0.25 and
    // 0.75.
    return (2.0 * (index + 0.5) / samplesPerSide - 1.0) * extent;
}
} // namespace

KnobHit intersectKnob (int profile, const Vec3& o, const Vec3& d, bool firstHitIsEnough)
{
    const auto& points = profilePoints (profile);
    KnobHit best;

    // With firstHitIsEnough the loop stops after the first segment that hits.
    for (size_t k = 1; k < points.size() && ! (firstHitIsEnough && best.t < missed); ++k)
    {
        // Plain names rather than structured bindings: the lambda below captures them.
        const double r0 = points[k - 1].first, h0 = points[k - 1].second;
        const double r1 = points[k].first, h1 = points[k].second;
        // Each segment is treated as a cone of radius m·z + c. Along the ray the radius is e +
        // m·d.z·t, and x² + y² = radius² gives A·t² + B·t + C = 0.
        const double m = (r1 - r0) / (h1 - h0);
        const double c = r0 - h0 * m;
        const double e = m * o.z + c;
        const double A = d.x * d.x + d.y * d.y - m * m * d.z * d.z;
        const double B = 2.0 * ((o.x * d.x + o.y * d.y) - e * m * d.z);
        const double C = o.x * o.x + o.y * o.y - e * e;

        const auto accept = [&] (double t)
        {
            // A root must lie ahead of the ray and nearer than the best so far. The height test
            // then keeps only the part of the double cone inside this segment.
            if (! (t > 0.0 && t < best.t))
                return;
            const double z = o.z + t * d.z;
            if (z < std::min (h0, h1) - 1.0e-6 || z > std::max (h0, h1) + 1.0e-6)
                return;

            const Vec3 p { o.x + t * d.x, o.y + t * d.y, z };
            const double rho = std::max (std::hypot (p.x, p.y), 1.0e-12);
            // The normal stays on one side of the profile as it is walked bottom to top. Where the
            // profile turns back down, as at the graphite lip, the normal points inward and up.
            const double flip = h1 < h0 ? -1.0 : 1.0;
            best = { t, p, render::normalise ({ flip * p.x / rho, flip * p.y / rho, -flip * m }), false };
        };

        if (std::abs (A) >= 1.0e-10)
        {
            const double discriminant = B * B - 4.0 * A * C;
            if (discriminant >= 0.0)
            {
                const double root = std::sqrt (discriminant);
                accept ((-B - root) / (2.0 * A));
                accept ((-B + root) / (2.0 * A));
            }
        }
        else if (std::abs (B) >= 1.0e-10)
        {
            accept (-C / B);
        }
    }

    // A horizontal ray gives an infinite or NaN t, which the test below rejects.
    const double t = (capHeight - o.z) / d.z;
    if (t > 0.0 && t < best.t)
    {
        const Vec3 p { o.x + t * d.x, o.y + t * d.y, capHeight };
        if (std::hypot (p.x, p.y) <= capRadius)
            best = { t, p, { 0.0, 0.0, 1.0 }, true };
    }

    return best;
}

double fluteBand (const KnobSample& sample, const KnobRenderSettings& settings)
{
    if (! settings.flutes || sample.topCap)
        return 0.0;

    const double z = sample.position.z;
    // The band is the product of two smoothsteps around z 0.185 and 0.917. Callers treat a
    // positive band as shading that depends on the angle.
    return render::smoothstep ((z - 0.185) / 0.025) * render::smoothstep ((0.917 - z) / 0.018);
}

double shadeKnobSurface (const KnobSample& sample, const KnobRenderSettings& settings, double visibility)
{
    const auto& p = sample.position;
    const double rho = planarRadius (p);
    const double band = fluteBand (sample, settings);
    Vec3 n = sample.normal;
    double phi = 0.0;

    if (band > 0.0)
    {
        // There are 24 flutes a turn. Subtracting the knob angle turns them with it, and sin(phi)
        // tilts the normal sideways, more so near the axis.
        phi = (std::atan2 (p.x, p.y) - settings.angle) * 24.0;
        const double k = std::sin (phi) * band * 0.26 / rho;
        n = render::normalise ({ n.x + k * p.y / rho, n.y - k * p.x / rho, n.z });
    }

    const double nl = render::clamp01 (render::dot (n, render::keyLight));
    const double nf = render::clamp01 (render::dot (n, render::fillLight));
    const double nh = render::clamp01 (render::dot (n, render::halfVector));
    const double a = visibility;

    // The specular term (pow40 of the half-vector) and the key light scale with visibility. The
    // fill term keeps 58 % of itself even when fully occluded.
    double v = (0.09 * render::pow40 (nh) + 0.091 * nl) * a + (0.066 + 0.035 * nf) * (0.58 + 0.42 * a);

    if (band > 0.0)
        v -= band * 0.021 * std::pow ((1.0 - std::cos (phi)) / 2.0, 8.0);

    v += 0.004 * graphiteGrain (p);

    if (! sample.topCap)
    {
        const double z = p.z;
        const double groove = (z - 0.18) / 0.025;
        v -= 0.009 * std::exp (-groove * groove);
        v += 0.0015 * std::sin (1700.0 * z);

        // The two rim highlights only appear on the side facing +y: the top lip near radius 0.594
        // and the flange edge near 0.985.
        const double facing = render::clamp01 (p.y / rho);
        if (z > 0.94)
        {
            const double edge = (rho - 0.594) / 0.012;
            v += std::pow (facing, 6.0) * std::exp (-edge * edge) * a * 0.34;
        }
        if (z > 0.044 && z < 0.09)
        {
            const double edge = (rho - 0.985) / 0.0085;
            v += facing * facing * facing * std::exp (-edge * edge) * a * 0.28;
        }
    }
    else
    {
        const double sheen = (p.x + 0.22 + 0.58 * p.y) / 0.46;
        v += 0.015 + 0.025 * std::exp (-sheen * sheen) - 0.009 * p.y;
    }

    return v;
}

void shadeKnobFrame (const KnobSample& sample, const KnobRenderSettings& settings,
                     double sine, double cosine, double colourOut[3])
{
    for (int c = 0; c < 3; ++c)
        colourOut[c] = sample.colour[c];

    if (sample.colour[3] <= 0.0)
        return;

    // Only flute pixels change shading with the angle, so only they are shaded again.
    if (fluteBand (sample, settings) > 0.0)
        setGraphiteColour (shadeKnobSurface (sample, settings, sample.visibility), colourOut);

    if (settings.profile != 0)
        return;

    const auto& p = sample.position;
    // Rotates into the knob's frame: along points from +y towards +x by the knob angle, so at
    // angle 0 along is p.y.
    const double along = p.y * cosine + p.x * sine;
    const double across = p.x * cosine - p.y * sine;

    if (p.z > 0.92 && along > 0.371 && along < 0.623)
        overlayPointerInlay (along, across, colourOut);

    if (p.z > 0.07 && p.z < 0.139 && along > 0.804 && along < 0.966)
        overlayFlangeMark (sample, settings, along, across, colourOut);
}

double knobGroundShadow (int profile, double u, double v)
{
    // A contact shadow: a Gaussian band of width 0.038 just outside radius 1, with strength 0.55
    // at the rim.
    const double reach = std::max (std::sqrt (u * u + v * v) - 1.0, 0.0) / 0.038;
    const double contact = 0.55 * std::exp (-reach * reach);

    double d = std::numeric_limits<double>::max();
    for (const auto& disc : shadowDiscs (profile))
    {
        const double dv = v - disc.centreY;
        // Distance to the nearest disc edge in units of that disc's softness, negative inside the
        // disc.
        d = std::min (d, (std::sqrt (u * u + dv * dv) - disc.radius) / disc.softness);
    }

    // erfc runs from 2 deep inside to 0 far outside, so cast reaches 0.58 and is 0.29 on a disc
    // edge. The two terms combine as independent coverages.
    const double cast = 0.29 * std::erfc (d);
    return 1.0 - (1.0 - cast) * (1.0 - contact);
}

std::vector<KnobSample> renderKnobSamples (const KnobRenderSettings& settings, int size, int threads)
{
    // At least 16 pixels, with two samples a pixel in each direction. v is negated so row 0 is the
    // top.
    const int n = std::max (size, 16);
    const int m = 2 * n;
    std::vector<KnobSample> samples ((size_t) (m * m));

    renderInParallel (m, threads, [&] (int row)
    {
        const double v = -sampleCoordinate (row, m, settings.extent);
        for (int column = 0; column < m; ++column)
            samples[(size_t) (row * m + column)] = traceKnobSample (settings, sampleCoordinate (column, m, settings.extent), v);
    });

    return samples;
}

juce::Image makeKnobShadowImage (int profile, int size, int threads)
{
    // The shadow picture spans ±2.25 so that the shadow thrown down past the knob's radius 1 fits.
    constexpr double extent = 2.25;
    const int m = 2 * size;
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    // Only the ground term reaches the picture, and it depends on the sample
    // position alone, so nothing is ray-cast here.
    renderInParallel (size, threads, [&] (int row)
    {
        for (int column = 0; column < size; ++column)
        {
            double sum = 0.0;
            // Four sub-samples in renderKnobSamples' 2 × 2 pattern, averaged into black with that
            // alpha.
            for (int sub = 0; sub < 4; ++sub)
                sum += knobGroundShadow (profile,
                                         sampleCoordinate (2 * column + (sub & 1), m, extent),
                                         -sampleCoordinate (2 * row + (sub >> 1), m, extent));
            render::storePixel (data, column, row, 0.0, 0.0, 0.0, sum * 0.25);
        }
    });

    return image;
}

double knobFrameAngle (int frame)
{
    // Frame 0 is -π, frame 120 is 0 and frame 240 is +π, 1.5 degrees a step.
    return (frame * 360.0 / 240.0 - 180.0) * juce::MathConstants<double>::pi / 180.0;
}

int frameIndexForAngle (double angle)
{
    const double degrees = std::fmod (angle, 2.0 * juce::MathConstants<double>::pi) * 180.0 / juce::MathConstants<double>::pi;
    // fmod keeps the sign, and beyond ±180 degrees the index clamps. π/2 gives 90 degrees and (90
    // + 180) / 360 × 240 = frame 180.
    const double index = std::nearbyint ((degrees + 180.0) / 360.0 * 240.0);
    return (int) std::clamp (index, 0.0, 240.0);
}

int frameIndexForPointer (double angle)
{
    // remainder first wraps the angle into [-π, π]: 3π/2 becomes -π/2, which is frame 60.
    return frameIndexForAngle (std::remainder (angle, 2.0 * juce::MathConstants<double>::pi));
}

std::shared_ptr<altered::knob::FrameBank> graphiteFrameBank()
{
    static const auto bank = std::make_shared<altered::knob::FrameBank> (192);
    return bank;
}

const juce::Image& knobShadowImage (bool domed)
{
    static const std::array<juce::Image, 2> shadows { makeKnobShadowImage (0), makeKnobShadowImage (2) };
    return shadows[domed ? 1 : 0];
}

juce::Image makeKnobWellRing (float innerRadius, float outerRadius)
{
    // Four pixels per unit of radius, covering the ring's outer diameter.
    const int side = (int) std::ceil (8.0f * outerRadius);
    juce::Image image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int row = 0; row < side; ++row)
    {
        for (int column = 0; column < side; ++column)
        {
            const double x = (column + 0.5) * 0.25 - outerRadius;
            const double y = (row + 0.5) * 0.25 - outerRadius;
            const double d = std::sqrt (x * x + y * y);
            if (d < innerRadius || d >= outerRadius)
                continue;

            const double t = (d - innerRadius) / 8.8;
            const double e = render::clamp01 ((outerRadius - d) / 7.0);
            // The first factor is the cosine towards (-1, -1), so the ring is lit up-left and dark
            // opposite. t·exp(-t²/2) peaks 8.8 units past the inner radius, and e fades the ring
            // over the last 7 units.
            const double value = ((-x - y) / (std::sqrt (2.0) * d)) * std::exp (-t * t / 2.0) * t * 0.22 * e * e * (3.0 - 2.0 * e);
            // Positive values become white and negative ones black, with the magnitude as alpha.
            const float shade = value >= 0.0 ? 1.0f : 0.0f;
            data.setPixelColour (column, row, juce::Colour::fromFloatRGBA (shade, shade, shade, (float) std::abs (value)));
        }
    }

    return image;
}
} // namespace kelvane

namespace altered::knob
{
using namespace kelvane;

namespace
{
// Whether a sample can look different at another angle: flutes, and the
// rings the pointer inlay and the flange mark sweep (with a margin, so that
// rounding never hides one).
bool turnsWithKnob (const KnobSample& sample)
{
    if (sample.colour[3] <= 0.0)
        return false;

    const auto& p = sample.position;
    const double rho = std::sqrt (p.x * p.x + p.y * p.y);
    return fluteBand (sample, KnobRenderSettings()) > 0.0
        || (p.z > 0.92 && rho > 0.37)
        || (p.z > 0.07 && p.z < 0.139 && rho > 0.80);
}

// What of the graphite frames never changes, and which pixels turn with the
// knob: most pixels look the same at every angle, so a frame is the still
// picture with its turning pixels shaded again, and is kept as those alone.
struct GraphiteFrameLayout
{
    juce::Image still;
    std::vector<juce::Point<int>> turningPixels;
};

} // namespace

// The samples of the turning pixels (four each, in the layout's order), kept
// until every frame is rendered.
class GraphiteFrameRenderer
{
public:
    GraphiteFrameRenderer (int sizeIn, int threads)
        : size (sizeIn), layout (std::make_shared<GraphiteFrameLayout>())
    {
        // All samples are taken at angle 0, two each way per pixel. They are freed at the end of
        // the constructor once the turning ones are copied.
        const auto samples = renderKnobSamples (KnobRenderSettings(), size, threads);
        const auto sampleOf = [&] (int x, int y, int sub) -> const KnobSample&
        {
            // Bit 0 of sub picks the column and bit 1 the row: pixel (3, 1), sub 3 is row 3,
            // column 7.
            return samples[(size_t) ((2 * y + (sub >> 1)) * 2 * size + 2 * x + (sub & 1))];
        };

        layout->still = juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Image::BitmapData data (layout->still, juce::Image::BitmapData::writeOnly);
        const KnobRenderSettings settings;
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const KnobSample* four[] { &sampleOf (x, y, 0), &sampleOf (x, y, 1), &sampleOf (x, y, 2), &sampleOf (x, y, 3) };
                bool turns = false;
                for (const auto* sample : four)
                    turns = turns || turnsWithKnob (*sample);

                if (turns)
                {
                    layout->turningPixels.push_back ({ x, y });
                    // Four samples a pixel in turningPixels order, so turningSamples[4k] to [4k +
                    // 3] belong to turningPixels[k].
                    for (const auto* sample : four)
                        turningSamples.push_back (*sample);
                }
                else
                {
                    // Still pixels are shaded once at angle 0 (sine 0, cosine 1).
                    shadePixel (data, x, y, four, settings, 0.0, 1.0);
                }
            }
        }
    }

    juce::Image renderFrame (int f) const
    {
        KnobRenderSettings settings;
        settings.angle = knobFrameAngle (f);
        const double sine = std::sin (settings.angle), cosine = std::cos (settings.angle);

        auto image = layout->still.createCopy();
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        for (size_t k = 0; k < layout->turningPixels.size(); ++k)
        {
            const KnobSample* four[] { &turningSamples[4 * k], &turningSamples[4 * k + 1], &turningSamples[4 * k + 2], &turningSamples[4 * k + 3] };
            shadePixel (data, layout->turningPixels[k].x, layout->turningPixels[k].y, four, settings, sine, cosine);
        }
        return image;
    }

    size_t memoryBytes() const { return turningSamples.size() * sizeof (KnobSample); }

    const int size;
    const std::shared_ptr<GraphiteFrameLayout> layout;

private:
    // The 2 x 2 samples of a pixel, weighted by their coverage.
    static void shadePixel (juce::Image::BitmapData& data, int x, int y, const KnobSample* const (&four)[4],
                            const KnobRenderSettings& settings, double sine, double cosine)
    {
        double sum[3] {}, weight = 0.0;
        for (const auto* sample : four)
        {
            // A hit weighs by its alpha and a miss by its ground shadow; a sample with neither
            // adds nothing.
            const double w = sample->colour[3] > 0.0 ? sample->colour[3] : sample->ground;
            if (w <= 0.0)
                continue;
            double colour[3];
            shadeKnobFrame (*sample, settings, sine, cosine, colour);
            for (int c = 0; c < 3; ++c)
                sum[c] += w * colour[c];
            weight += w;
        }

        if (weight > 0.0)
            render::storePixel (data, x, y, sum[0] / weight, sum[1] / weight, sum[2] / weight, weight * 0.25);
    }

    std::vector<KnobSample> turningSamples;
};

namespace
{
// A graphite frame packed as its turning pixels, four bytes each.
FrameCodec graphiteCodec (std::shared_ptr<const GraphiteFrameLayout> layout)
{
    FrameCodec codec;
    codec.pack = [layout] (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // pack keeps only the raw four bytes of each turning pixel, and unpack pastes them onto a
        // copy of the still picture. Both therefore need the renderer's layout.
        std::vector<juce::uint8> bytes (layout->turningPixels.size() * sizeof (juce::uint32));
        auto* out = bytes.data();
        for (const auto& p : layout->turningPixels)
        {
            std::memcpy (out, data.getPixelPointer (p.x, p.y), sizeof (juce::uint32));
            out += sizeof (juce::uint32);
        }
        return bytes;
    };
    codec.unpack = [layout] (const std::vector<juce::uint8>& bytes)
    {
        auto image = layout->still.createCopy();
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const auto* in = bytes.data();
        for (const auto& p : layout->turningPixels)
        {
            std::memcpy (data.getPixelPointer (p.x, p.y), in, sizeof (juce::uint32));
            in += sizeof (juce::uint32);
        }
        return image;
    };
    return codec;
}
} // namespace

FrameBank::FrameBank (int pixelSize, int threads)
    : FrameBank (std::make_shared<const GraphiteFrameRenderer> (std::clamp (pixelSize, 32, 384), threads))
{
}

FrameBank::FrameBank (std::shared_ptr<const GraphiteFrameRenderer> renderer)
    : KnobFrames (renderer->size, [renderer] (int f) { return renderer->renderFrame (f); }, graphiteCodec (renderer->layout)),
      rendererBytes (renderer->memoryBytes())
{
}

size_t FrameBank::memoryBytes() const
{
    return KnobFrames::memoryBytes (rendererBytes);
}
} // namespace altered::knob
