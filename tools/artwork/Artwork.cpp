/*
 * Paints the bitmaps procedurally. The panel texture and the lock button are computed pixel by
 * pixel from hash and fractalNoise with fixed seeds, combined with geometry such as the distance
 * from the dome's centre. The gems are drawn as vector polygons through juce::Graphics and then
 * given a pixel pass that multiplies noise in. Colours are kept as float Rgb on a 0..255 scale,
 * blended with mix and ramp, and rounded to 8-bit channels only in colourOf. For a gem, the
 * painting order is: clip to the outline, shade the facets, add depth, then draw the edges.
 */
#include "Artwork.h"

#include "Noise.h"

#include <array>
#include <vector>

namespace artwork
{
namespace
{
// Components are on a 0..255 scale and are not clamped until channel, so intermediate sums may
// overshoot.
struct Rgb
{
    float r, g, b;

    Rgb operator* (float k) const { return { r * k, g * k, b * k }; }
    Rgb operator+ (Rgb o) const { return { r + o.r, g + o.g, b + o.b }; }
};

// mix interpolates linearly: t = 0 gives a and t = 1 gives b. t is not clamped.
Rgb mix (Rgb a, Rgb b, float t)
{
    return a * (1.0f - t) + b * t;
}

float clamp01 (float v)
{
    return juce::jlimit (0.0f, 1.0f, v);
}

// v is mapped to 0..1 between the two edges and eased by smooth. For example, smoothstep (0.7, 1,
// 0.85) gives 0.15 / 0.3 = 0.5, and smooth (0.5) = 0.5.
float smoothstep (float edge0, float edge1, float v)
{
    return smooth (clamp01 ((v - edge0) / (edge1 - edge0)));
}

// The value is rounded and then clamped: 255.6 becomes 255, and -3 becomes 0.
juce::uint8 channel (float v)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v));
}

juce::Colour colourOf (Rgb c, float alpha = 1.0f)
{
    return juce::Colour (channel (c.r), channel (c.g), channel (c.b), clamp01 (alpha));
}

// Evenly spaced colour stops, t in 0..1.
template <size_t N>
Rgb ramp (const std::array<Rgb, N>& stops, float t)
{
    // With 4 stops and t = 0.5, scaled is 1.5, i is 1, and the result is halfway between stops[1]
    // and stops[2]. At t = 1, scaled is 3 and i is capped at 2, so the fraction 1 returns
    // stops[3]. N must be at least 2.
    const float scaled = clamp01 (t) * (float) (N - 1);
    const auto i = juce::jmin ((size_t) scaled, N - 2);
    return mix (stops[i], stops[i + 1], scaled - (float) i);
}

//==============================================================================
// Charcoal panel: broad clouds, soft grain and per-pixel speckle, lit
// slightly from the upper left.
float charcoalLevel (int x, int y, int width, int height)
{
    const auto fx = (float) x;
    const auto fy = (float) y;
    // Each noise term is centred on zero by subtracting 0.5. The clouds vary over about 260
    // pixels, the grain over about 5.5 pixels, and the speckle from pixel to pixel.
    const float clouds = fractalNoise (fx / 260.0f, fy / 260.0f, 3, 11) - 0.5f;
    const float grain = fractalNoise (fx / 5.5f, fy / 5.5f, 2, 23) - 0.5f;
    const float speckle = hash (x, y, 37) - 0.5f;
    const float fleck = hash (x, y, 53);

    float v = 29.0f + 6.0f * clouds + 3.6f * grain + 4.0f * speckle;
    // Only the rare extreme hash values lighten or darken a pixel, which leaves scattered flecks.
    if (fleck > 0.9985f)
        v += 6.0f;
    else if (fleck < 0.0025f)
        v -= 5.0f;

    // The lighting term is +1.8 at the top-left corner and about -1.8 at the bottom-right corner,
    // where x / width + y / height is close to 2.
    return v + 1.8f * (1.0f - (fx / (float) width + fy / (float) height));
}

//==============================================================================
// Amber glass button: a dome of natural amber lit from above.
constexpr std::array<Rgb, 4> amberGlass { Rgb { 112, 36, 4 }, Rgb { 186, 78, 8 }, Rgb { 250, 160, 36 }, Rgb { 255, 222, 128 } };

struct Bubble
{
    float x, y, radius;
};

// Rejection sampling: candidates come from the square -0.8..0.8 and are kept only inside a radius
// of sqrt (0.62), about 0.79. i keeps rising until 22 are kept. Radii run from 2.5 to 9.5 pixels,
// biased small by the product of two hashes. Dividing by 548, the dome radius in makeLockButton,
// puts them in dome units.
std::vector<Bubble> amberBubbles()
{
    std::vector<Bubble> bubbles;
    for (int i = 0; bubbles.size() < 22; ++i)
    {
        const float bx = hash (i, 1, 71) * 1.6f - 0.8f;
        const float by = hash (i, 2, 71) * 1.6f - 0.8f;
        if (bx * bx + by * by < 0.62f)
            bubbles.push_back ({ bx, by, (2.5f + 7.0f * hash (i, 3, 71) * hash (i, 4, 71)) / 548.0f });
    }
    return bubbles;
}

// How much the dome's surface faces the viewer: 1 in the middle, falling
// towards the rim.
float facingViewer (float dx, float dy, float r)
{
    // The dome is treated as a surface whose slope grows towards the rim, and the function returns
    // the z part of the unit normal (nx, ny, 1). At r = 0 it returns 1. At r = 1, rr = 0.93 and
    // slope is about 2.35, which gives about 0.39. rr is capped at 0.995 so that the square root
    // stays positive.
    const float k = 0.93f;
    const float rr = juce::jmin (r * k, 0.995f);
    const float slope = rr * k / std::sqrt (1.0f - rr * rr);
    // The r > 0 test avoids dividing by zero at the exact centre.
    const float nx = r > 0.0f ? dx / r * slope : 0.0f;
    const float ny = r > 0.0f ? dy / r * slope : 0.0f;
    return 1.0f / std::sqrt (nx * nx + ny * ny + 1.0f);
}

// The light inside the amber: a warm glow in the lower half, clouds and
// flow lines of the resin, darker thick glass at the rim and the light
// leaving through the lower rim.
Rgb amberBody (float dx, float dy, float r, int x, int y)
{
    // This is a Gaussian centred at dy = 0.36. Pixel y grows downwards, so positive dy lies in the
    // lower half, and the glow falls off faster vertically than horizontally.
    const float glow = std::exp (-(dx * dx * 1.5f + (dy - 0.36f) * (dy - 0.36f) * 2.6f) / 0.42f);
    Rgb c = ramp (amberGlass, 0.16f + 0.78f * glow + 0.1f * dy);

    // The streaks are stretched vertically (x / 45 against y / 320) and shifted sideways by the
    // clouds, so they bend.
    const float clouds = fractalNoise ((float) x / 150.0f, (float) y / 150.0f, 4, 5);
    const float streaks = fractalNoise ((float) x / 45.0f + 3.0f * clouds, (float) y / 320.0f, 3, 9);
    c = c * (0.84f + 0.26f * clouds + 0.12f * (streaks - 0.5f));
    // This darkens by up to 20% in the upper half, where the glow is weak.
    c = c * (1.0f - 0.2f * clamp01 (-dy) * (1.0f - glow));

    // edge is 0 inside r = 0.7 and reaches 1 at the rim. There the body darkens by up to 60%, and
    // orange light is added that grows towards the lower rim.
    const float edge = smoothstep (0.7f, 1.0f, r);
    return c * (1.0f - 0.6f * edge) + Rgb { 255, 168, 58 } * (0.8f * edge * smoothstep (-0.35f, 0.9f, dy));
}

// Tiny air bubbles caught in the resin: a dark ring with a glint on top.
Rgb withBubbles (Rgb c, float dx, float dy, const std::vector<Bubble>& bubbles)
{
    for (const auto& b : bubbles)
    {
        // bd is the distance in bubble radii. Pixels beyond 1.25 radii are not affected.
        const float bd = std::hypot (dx - b.x, dy - b.y) / b.radius;
        if (bd >= 1.25f)
            continue;

        // The darkening is non-zero only between 0.55 and 1.25 radii, which makes a ring around
        // the bubble edge.
        c = c * (1.0f - 0.35f * smoothstep (0.55f, 1.0f, bd) * (1.0f - smoothstep (1.0f, 1.25f, bd)));
        // The glint's centre is 0.3 radii left of and 0.35 radii above the bubble centre.
        const float gx = dx - b.x + 0.3f * b.radius;
        const float gy = dy - b.y + 0.35f * b.radius;
        c = mix (c, Rgb { 255, 246, 220 }, 0.8f * std::exp (-(gx * gx + gy * gy) / (0.06f * b.radius * b.radius)));
    }
    return c;
}

// What the glass reflects: a sheen at grazing angles, the studio window
// under the top of the dome (brightest at its upper edge, clearing towards
// the middle) and the hot spot of the lamp.
Rgb withReflections (Rgb c, float dx, float dy, float facing)
{
    // The sheen weight is 0.35 × (1 − facing)³: 0 at the centre and about 0.08 at the rim, where
    // facing is about 0.39.
    c = mix (c, Rgb { 255, 236, 200 }, 0.35f * std::pow (1.0f - facing, 3.0f));

    // The window is an ellipse centred at dy = -0.46 with half-axes 0.7 and 0.44, softened over
    // its last 5%. Its strength is 0 for dy ≥ -0.22 and reaches 1 at dy = -0.88. At dy = -0.55,
    // the strength is 0.5^2.2 ≈ 0.22.
    const float ex = dx / 0.7f;
    const float ey = (dy + 0.46f) / 0.44f;
    const float inside = 1.0f - smoothstep (0.95f, 1.0f, std::sqrt (ex * ex + ey * ey));
    const float window = inside * std::pow (clamp01 ((-0.22f - dy) / 0.66f), 2.2f);
    c = mix (c, Rgb { 255, 250, 238 }, 0.7f * window);

    // The hot spot is a tight Gaussian at (-0.2, -0.63).
    const float hotspot = std::exp (-((dx + 0.2f) * (dx + 0.2f) + (dy + 0.63f) * (dy + 0.63f)) / 0.0035f);
    return mix (c, Rgb { 255, 255, 250 }, 0.9f * hotspot);
}

// The reflections are applied after the bubbles, so the bubble rings never darken the window or
// the hot spot.
Rgb amberDome (float dx, float dy, float r, int x, int y, const std::vector<Bubble>& bubbles)
{
    const auto body = withBubbles (amberBody (dx, dy, r, x, y), dx, dy, bubbles);
    return withReflections (body, dx, dy, facingViewer (dx, dy, r));
}

// The polished edge the dome sits in.
Rgb amberRim (float dy, float t)
{
    const float band = 1.0f - std::abs (t - 0.45f) * 2.0f;
    Rgb c = mix (Rgb { 34, 12, 3 }, Rgb { 92, 36, 6 }, clamp01 (band));
    c = c + Rgb { 255, 210, 140 } * (0.55f * std::pow (clamp01 (-dy), 5.0f) * clamp01 (band));
    return c + Rgb { 200, 90, 16 } * (0.45f * std::pow (clamp01 (dy), 2.0f) * clamp01 (band));
}

//==============================================================================
// A shield-cut gem: a flat table on top and facets falling to a point.
// Points are fractions of the gem's box.
struct GemColours
{
    // The stops run from dark to light, so a ramp level chooses a brightness.
    std::array<Rgb, 4> stops;   // deep, body, light, glint
};

constexpr GemColours amberGem { { Rgb { 104, 34, 3 }, Rgb { 206, 102, 14 }, Rgb { 255, 186, 70 }, Rgb { 255, 240, 196 } } };
constexpr GemColours emeraldGem { { Rgb { 8, 62, 34 }, Rgb { 22, 148, 84 }, Rgb { 110, 224, 156 }, Rgb { 226, 255, 236 } } };
constexpr GemColours sapphireGem { { Rgb { 12, 26, 96 }, Rgb { 34, 84, 204 }, Rgb { 116, 168, 255 }, Rgb { 228, 238, 255 } } };

using Facet = std::vector<juce::Point<float>>;

// The silhouette; the logo banner's accent shape has the same proportions.
const std::array<juce::Point<float>, 5> gemOutline { { { 0.06f, 0.0f }, { 0.94f, 0.0f }, { 1.0f, 0.08f }, { 0.5f, 1.0f }, { 0.0f, 0.08f } } };

// Index 0 must be the table, because facetLevel, paintDepth and paintEdges all rely on that.
// Indices 1 to 3 are the crown and 4 to 9 are the pavilion, which facetLevel uses for fire.
// Capital letters are outline points and lower-case letters are inner points.
std::vector<Facet> gemFacets()
{
    const auto [A, B, C, D, E] = gemOutline;
    const juce::Point<float> a { 0.22f, 0.09f }, b { 0.78f, 0.09f }, c { 0.84f, 0.165f }, d { 0.5f, 0.6f }, e { 0.16f, 0.165f };
    const juce::Point<float> m1 { 0.75f, 0.54f }, m2 { 0.25f, 0.54f };
    return {
        { a, b, c, d, e },                                   // table
        { A, B, b, a }, { B, C, c, b }, { E, A, a, e },      // crown
        { C, m1, c }, { c, m1, d }, { m1, D, d },            // pavilion, right
        { E, e, m2 }, { e, d, m2 }, { m2, d, D },            // pavilion, left
    };
}

// Points given as fractions are mapped into box. For example, (0.5, 1) in the box (10, 20, 100,
// 200) becomes (60, 220).
juce::Path polygon (const Facet& points, juce::Rectangle<float> box)
{
    juce::Path p;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<float> q { box.getX() + points[i].x * box.getWidth(), box.getY() + points[i].y * box.getHeight() };
        if (i == 0)
            p.startNewSubPath (q);
        else
            p.lineTo (q);
    }
    p.closeSubPath();
    return p;
}

// Facets turned towards the light (from above and a little left) are
// brighter; the pavilion alternates a little for fire. The table is level.
float facetLevel (size_t index, const Facet& facet)
{
    if (index == 0)
        return 0.5f;

    // mid is the average of the facet's vertices.
    juce::Point<float> mid;
    for (auto p : facet)
        mid += p / (float) facet.size();

    // The offset from (0.5, 0.34) is treated as the facet's slope. lit is the dot product of the
    // unit normal (-tilt, 1) with the light direction (0.3, 0.78, 0.55), clamped at 0.
    const auto tilt = (mid - juce::Point<float> { 0.5f, 0.34f }) * 2.4f;
    const float lit = juce::jmax (0.0f, (-0.3f * tilt.x - 0.78f * tilt.y + 0.55f) / std::sqrt (tilt.x * tilt.x + tilt.y * tilt.y + 1.0f));
    // Pavilion facets 4, 6 and 8 are raised by 0.1, and 5, 7 and 9 are lowered by 0.08.
    const float fire = index >= 4 ? (index % 2 == 0 ? 0.1f : -0.08f) : 0.0f;
    return 0.06f + 0.8f * lit + fire;
}

void shadeFacets (juce::Graphics& g, juce::Rectangle<float> box, const std::vector<Facet>& facets, const GemColours& colours)
{
    for (size_t i = 0; i < facets.size(); ++i)
    {
        const float level = facetLevel (i, facets[i]);
        const auto path = polygon (facets[i], box);
        const auto area = path.getBounds();
        // Each facet is graded from a lighter colour at the top-left of its bounds to a darker one
        // at the bottom-right.
        g.setGradientFill (juce::ColourGradient (colourOf (ramp (colours.stops, level + 0.18f)), area.getTopLeft(),
                                                 colourOf (ramp (colours.stops, level - 0.2f)), area.getBottomRight(), false));
        g.fillPath (path);
    }
}

// The pavilion seen through the table: a star of lighter and darker wedges,
// then the light gathering inside the stone and the studio window on the table.
void paintDepth (juce::Graphics& g, juce::Rectangle<float> box, const Facet& table, const GemColours& colours)
{
    // Wedges run from starCentre to each table edge, alternating between two ramp levels at half
    // opacity.
    const juce::Point<float> starCentre { 0.5f, 0.27f };
    for (size_t i = 0; i < table.size(); ++i)
    {
        g.setColour (colourOf (ramp (colours.stops, i % 2 == 0 ? 0.3f : 0.72f), 0.5f));
        g.fillPath (polygon ({ starCentre, table[i], table[(i + 1) % table.size()] }, box));
    }

    const auto at = [box] (float fx, float fy) { return juce::Point<float> { box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight() }; };
    // This radial glow is centred in the stone and fades out over 0.4 of the box width. fillRect
    // covers the whole box but is limited to the outline by the clip set in paintGem.
    g.setGradientFill (juce::ColourGradient (colourOf (colours.stops[3], 0.3f), at (0.5f, 0.42f), colourOf (colours.stops[2], 0.0f), at (0.9f, 0.42f), true));
    g.fillRect (box);

    const auto tableArea = polygon (table, box).getBounds();
    // The white reflection is 22% at the table's top and fades out over the top 35% of its height.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.22f), tableArea.getY(),
                                                      juce::Colours::white.withAlpha (0.0f), tableArea.getY() + 0.35f * tableArea.getHeight()));
    g.fillPath (polygon (table, box));
}

// Polished facet edges, the darker girdle outline and two glints at the table's corners.
void paintEdges (juce::Graphics& g, juce::Rectangle<float> box, const std::vector<Facet>& facets, const juce::Path& outline, const GemColours& colours)
{
    // Line widths scale with the gem: 0.3% of the box width for the facets, and 2.5 times that for
    // the outline.
    const float line = box.getWidth() * 0.003f;
    g.setColour (colourOf (colours.stops[3], 0.24f));
    for (const auto& facet : facets)
        g.strokePath (polygon (facet, box), juce::PathStrokeType (line));

    g.setColour (colourOf (colours.stops[0] * 0.6f, 0.8f));
    g.strokePath (outline, juce::PathStrokeType (line * 2.5f));

    // The glints sit on the table's top corners, b and a.
    for (const auto glint : { facets[0][1], facets[0][0] })
    {
        const juce::Point<float> at { box.getX() + glint.x * box.getWidth(), box.getY() + glint.y * box.getHeight() };
        const float radius = box.getWidth() * 0.045f;
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.85f), at, juce::Colours::white.withAlpha (0.0f),
                                                 { at.x + radius, at.y }, true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (at));
    }
}

void paintGem (juce::Graphics& g, juce::Rectangle<float> box, const GemColours& colours)
{
    const auto outline = polygon (Facet (gemOutline.begin(), gemOutline.end()), box);
    // The saved state is restored when paintGem returns, so the next gem in the atlas is not
    // clipped to this outline.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (outline);

    const auto facets = gemFacets();
    shadeFacets (g, box, facets, colours);
    paintDepth (g, box, facets[0], colours);
    paintEdges (g, box, facets, outline, colours);
}

// Clouding and tiny inclusions of the natural material, multiplied in.
void addInclusions (juce::Image& image, int seed)
{
    // Transparent and near-black pixels are skipped, so the atlas's black background stays
    // untouched. k ranges from about 0.885 to 1.095. Values above 255 are clamped in channel.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            if (c.getAlpha() == 0 || c.getBrightness() < 0.04f)
                continue;

            const float clouds = fractalNoise ((float) x / 120.0f, (float) y / 120.0f, 4, seed);
            const float k = 0.9f + 0.18f * clouds + 0.03f * (hash (x, y, seed + 3) - 0.5f);
            const Rgb shaded = Rgb { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() } * k;
            pixels.setPixelColour (x, y, colourOf (shaded, c.getFloatAlpha()));
        }
    }
}
} // namespace

juce::Image makePanelTexture()
{
    const int width = 1289, height = 1220;
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const float v = charcoalLevel (x, y, width, height);
            // Red is lowered and blue raised for a cool tint: v = 29 gives (27.3, 29.5, 31.7).
            pixels.setPixelColour (x, y, colourOf ({ v * 0.94f, v + 0.5f, v * 1.06f + 1.0f }));
        }
    }
    return image;
}

juce::Image makeLockButton()
{
    const int size = 1254;
    // The centre is half the image size. The dome is 548 pixels in radius and the rim reaches 548
    // × 1.04 ≈ 570 pixels, which lies inside the 627-pixel half width.
    const float centre = 627.0f, radius = 548.0f, rim = 1.04f;
    const auto bubbles = amberBubbles();

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Adding 0.5 samples each pixel at its centre.
            const float dx = ((float) x + 0.5f - centre) / radius;
            const float dy = ((float) y + 0.5f - centre) / radius;
            const float r = std::sqrt (dx * dx + dy * dy);
            // This is antialiasing: coverage is 1 more than half a pixel inside the rim, 0.5
            // exactly on it, and 0 half a pixel outside. Skipped pixels stay transparent because
            // the image was created cleared.
            const float coverage = clamp01 ((rim - r) * radius + 0.5f);
            if (coverage <= 0.0f)
                continue;

            // t maps the 0.04-wide rim band to 0..1.
            const auto c = r <= 1.0f ? amberDome (dx, dy, r, x, y, bubbles) : amberRim (dy, (r - 1.0f) / (rim - 1.0f));
            pixels.setPixelColour (x, y, colourOf (c, coverage));
        }
    }
    return image;
}

juce::Image makeLogoAmber()
{
    juce::Image image (juce::Image::ARGB, 1225, 1284, true);
    {
        juce::Graphics g (image);
        // Reducing the bounds by 3 pixels leaves a margin on every side of the gem.
        paintGem (g, image.getBounds().toFloat().reduced (3.0f), amberGem);
    }
    addInclusions (image, 17);
    return image;
}

juce::Image makeGemAtlas()
{
    const int tile = 724;
    // There are three 724-pixel tiles side by side, 2172 pixels wide in all.
    juce::Image image (juce::Image::ARGB, 3 * tile, tile, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        const GemColours* gems[] { &amberGem, &emeraldGem, &sapphireGem };
        for (int i = 0; i < 3; ++i)
        {
            // w keeps the logo's 1225 : 1284 proportions, about 572 pixels. The gem is centred in
            // its tile with about 76 pixels at each side and 62 at top and bottom.
            const float h = 600.0f, w = h * 1225.0f / 1284.0f;
            paintGem (g, { (float) (i * tile) + ((float) tile - w) * 0.5f, ((float) tile - h) * 0.5f, w, h }, *gems[i]);
        }
    }
    addInclusions (image, 29);
    // The background is opaque black, so dropping the alpha loses nothing visible.
    return image.convertedToFormat (juce::Image::RGB);
}
} // namespace artwork
