/*
 * Carves a path into a textured image as an engraving. The path is rendered to a mask, and two
 * chamfer passes turn the mask into a signed distance field. That field becomes a height field: a
 * groove with smooth walls inside the outline and a low lip outside it. Each pixel is then lit
 * from the height gradient and coloured from the texture at the same panel position. cover sets
 * the layer's origin and size in panel units, which the mask transform, the texture lookup and
 * drawCarvedLayer all use to map between pixels and panel units.
 */
#include "look/CarvedLayer.h"

#include "look/FilteredImage.h"
#include "look/RenderMath.h"
#include "look/RenderThreads.h"

namespace kelvane
{
namespace
{
constexpr float pixelsPerUnit = CarvedLayer::pixelsPerUnit;
// The starting distance for every pixel that is not a seed; the chamfer passes lower it.
constexpr float farAway = 10000.0f;

struct CarveStyle
{
    // These defaults are shared by every style; only floorStripes depends on the style number.
    double depth = 0.68, wall = 0.32, floorGain = 1.75, ambient = 0.48, specular = 0.25, lip = 0.018, edgeShadow = 0.22;
    bool floorStripes = true;
};

CarveStyle carveStyleFor (int style)
{
    CarveStyle s;
    // Only style 3 gets floor stripes. Style 0 never gets here because carvePath returns first.
    s.floorStripes = style == 3;
    return s;
}

// The outline filled in white at 8 pixels per unit; with a bold tail, the
// glyphs right of 62 % of the width are stroked as well.
juce::Image renderMask (const juce::Path& path, const CarvedLayer& layer, int w, int h, bool boldTail)
{
    juce::Image mask (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (mask);
    // The translation and scale map panel units to mask pixels, the same mapping cover sets up.
    g.addTransform (juce::AffineTransform::translation (-layer.originX, -layer.originY).scaled (pixelsPerUnit));
    g.setColour (juce::Colours::white);
    g.fillPath (path);

    if (boldTail)
    {
        const auto b = path.getBounds();
        // The clip starts at 62 % of the path's width and reaches 1 unit above and below its
        // bounds. The stroke therefore thickens only the glyphs in the tail.
        g.reduceClipRegion (juce::Rectangle<int> ((int) std::ceil (b.getX() + 0.62f * b.getWidth()), (int) std::floor (b.getY()) - 1,
                                                  (int) std::ceil (b.getWidth()), (int) std::ceil (b.getHeight()) + 2));
        g.strokePath (path, juce::PathStrokeType (0.28f));
    }

    return mask;
}

std::vector<float> maskAlpha (const juce::Image& mask)
{
    const int w = mask.getWidth(), h = mask.getHeight();
    std::vector<float> alpha ((size_t) (w * h));
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[(size_t) (y * w + x)] = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getAlpha() / 255.0f;
    return alpha;
}

// Distance in panel units from the outline, positive inside.
std::vector<float> signedDistance (const std::vector<float>& alpha, int w, int h, int threads)
{
    std::vector<float> toOutside (alpha.size(), farAway), toInside (alpha.size(), farAway);
    for (size_t i = 0; i < alpha.size(); ++i)
        (alpha[i] >= 128.0f / 255.0f ? toInside : toOutside)[i] = 0.0f;

    // The two fields are independent, so they run as two parallel jobs.
    renderInParallel (2, threads, [&] (int field) { chamferDistance (field == 0 ? toOutside : toInside, w, h); });

    std::vector<float> s (alpha.size());
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (toOutside[i] - toInside[i]) / pixelsPerUnit;
    return s;
}

double pow28 (double v)
{
    // Computes v to the 28th power by repeated squaring: v16 · v8 · v4.
    const double v2 = v * v, v4 = v2 * v2, v8 = v4 * v4, v16 = v8 * v8;
    return v16 * v8 * v4;
}

// How far down the groove wall a pixel is (0 at the edge, 1 on the floor).
double wallDepth (double s, double wall)
{
    // A smoothstep over the wall width. If s is half the wall, t = 0.5 and the result is 0.5; at s
    // ≤ 0 the result is 0.
    const double t = render::clamp01 (std::max (s, 0.0) / wall);
    return (3.0 - 2.0 * t) * t * t;
}

std::vector<double> heightField (const std::vector<float>& s, const std::vector<bool>& tail, const CarveStyle& style)
{
    std::vector<double> h (s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] >= 0.0f)
        {
            h[i] = -style.depth * wallDepth (s[i], tail[i] ? 0.2 : style.wall);
        }
        else
        {
            // Outside the outline, a Gaussian ridge of height lip peaks at s = -0.12. At s =
            // -0.32, ridge = -1, giving lip · e⁻¹.
            const double ridge = (s[i] + 0.12) / 0.2;
            h[i] = style.lip * std::exp (-ridge * ridge);
        }
    }
    return h;
}
} // namespace

juce::Point<int> CarvedLayer::cover (juce::Rectangle<float> area, float margin)
{
    originX = area.getX() - margin;
    originY = area.getY() - margin;
    // The margin is added on both sides and negative sizes clamp to 0. Pixel counts round up, so
    // the image covers the whole area.
    width = std::max (area.getWidth() + 2.0f * margin, 0.0f);
    height = std::max (area.getHeight() + 2.0f * margin, 0.0f);
    return { (int) std::ceil (pixelsPerUnit * width), (int) std::ceil (pixelsPerUnit * height) };
}

// A two-pass approximation of Euclidean distance: orthogonal steps cost 1 and diagonal steps about
// √2. Zero entries act as seeds. The first pass runs top-down, left to right, and the second
// bottom-up, right to left. d must hold w·h entries.
void chamferDistance (std::vector<float>& d, int w, int h)
{
    constexpr float diagonal = 1.414214f;

    // One pass walks the rows in `step` direction and each row the same way.
    // An entry takes the smallest of itself, its three neighbours in the row
    // visited before, and the entry visited just before it in its own row;
    // the row before is taken for the whole row first, then the row is swept.
    const auto pass = [&] (int firstRow, int step)
    {
        for (int y = firstRow, visited = 0; visited < h; y += step, ++visited)
        {
            float* row = &d[(size_t) (y * w)];

            // The first row of each pass has no row before it, so it only gets the in-row sweep.
            if (visited > 0)
            {
                const float* before = &d[(size_t) ((y - step) * w)];
                for (int x = 0; x < w; ++x)
                {
                    float v = std::min (row[x], before[x] + 1.0f);
                    if (x > 0)
                        v = std::min (v, before[x - 1] + diagonal);
                    if (x < w - 1)
                        v = std::min (v, before[x + 1] + diagonal);
                    row[x] = v;
                }
            }

            if (step > 0)
                for (int x = 1; x < w; ++x)
                    row[x] = std::min (row[x], row[x - 1] + 1.0f);
            else
                for (int x = w - 2; x >= 0; --x)
                    row[x] = std::min (row[x], row[x + 1] + 1.0f);
        }
    };

    pass (0, 1);
    pass (h - 1, -1);
}

void carvePath (CarvedLayer& out, const juce::Path& path, const juce::Image& texture,
                juce::Rectangle<float> textureArea, int carveStyle, bool boldTail, int threads)
{
    out.image = {};
    // The image was cleared above, so an empty path, an invalid texture or style 0 leave the layer
    // empty.
    if (path.isEmpty() || ! texture.isValid() || carveStyle == 0)
        return;

    const auto style = carveStyleFor (carveStyle);
    const auto b = path.getBounds();
    // The 1.5-unit margin leaves room for the lip and the fade beyond the outline.
    const auto size = out.cover (b, 1.5f);
    const int w = size.x, h = size.y;
    // Maps pixel centres back to panel units.
    const auto u = [&] (int x) { return (x + 0.5) / pixelsPerUnit + out.originX; };
    const auto v = [&] (int y) { return (y + 0.5) / pixelsPerUnit + out.originY; };

    const auto alpha = maskAlpha (renderMask (path, out, w, h, boldTail));
    const auto s = signedDistance (alpha, w, h, threads);

    // Tail pixels are chosen by panel x against the same 62 % boundary the mask stroke used.
    const double tailStart = b.getX() + 0.62 * b.getWidth();
    std::vector<bool> tail (s.size(), false);
    if (boldTail)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                tail[(size_t) (y * w + x)] = u (x) >= tailStart;

    const auto height = heightField (s, tail, style);
    // The shadow offset in pixels. With depth 0.68 it is round(4.08) = 4.
    const int shadowReach = juce::roundToInt (6.0 * style.depth);

    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData source (texture, juce::Image::BitmapData::readOnly);
    const auto at = [w] (int x, int y) { return (size_t) (y * w + x); };

    // The outer rows and columns are skipped because the central differences need neighbours on
    // both sides, so they stay transparent.
    renderInParallel (std::max (h - 2, 0), threads, [&] (int row)
    {
        const int y = row + 1;
        for (int x = 1; x < w - 1; ++x)
        {
            const size_t i = at (x, y);
            // Pixels more than 0.55 outside the outline stay transparent.
            if (s[i] < -0.55f)
                continue;

            // Central differences of the height, scaled by 4, give the surface normal (gx, gy, 1)
            // before it is normalised.
            const double gx = -(height[at (x + 1, y)] - height[at (x - 1, y)]) * 4.0;
            const double gy = -(height[at (x, y + 1)] - height[at (x, y - 1)]) * 4.0;
            const double length = std::sqrt (gx * gx + gy * gy + 1.0);
            const double ny = gy / length, nz = 1.0 / length;

            // Dividing by 0.572 gives a flat pixel (ny = 0, nz = 1) a shade of exactly 1.
            const double diffuse = std::max (0.0, 0.572 * nz - 0.82 * ny);
            const double shade = style.ambient + (1.0 - style.ambient) * diffuse / 0.572;
            // On a flat pixel the power term is 0.866025^28 ≈ 0.0178, just below 0.018, so flat
            // areas get no specular.
            const double spec = style.specular * std::max (0.0, pow28 (std::max (0.0, 0.866025 * nz - 0.5 * ny)) - 0.018);
            // Darkens a covered pixel whose pixel shadowReach rows above is uncovered: 1 − 0.22 =
            // 0.78. The lookup is clamped to row 0.
            const double shadow = 1.0 - style.edgeShadow * alpha[i] * (1.0 - alpha[at (x, std::max (0, y - shadowReach))]);
            const double t2 = wallDepth (s[i], tail[i] ? 0.2 : style.wall);
            // The gain rises from 1 at the edge to floorGain on the floor (2.35 in the tail),
            // brightening deeper parts.
            const double gain = 1.0 + ((tail[i] ? 2.35 : style.floorGain) - 1.0) * t2;
            const double grain = style.floorStripes ? 0.003 * std::sin (57.0 * v (y)) * t2 : 0.0;

            // The texture is sampled at the same panel position, mapped into textureArea and
            // clamped to its edges.
            const int tx = std::clamp (juce::roundToInt ((u (x) - textureArea.getX()) / textureArea.getWidth() * texture.getWidth()), 0, texture.getWidth() - 1);
            const int ty = std::clamp (juce::roundToInt ((v (y) - textureArea.getY()) / textureArea.getHeight() * texture.getHeight()), 0, texture.getHeight() - 1);
            const auto colour = source.getPixelColour (tx, ty);

            const auto channel = [&] (float c) { return (float) render::clamp01 (c * shade * gain * shadow + spec + grain); };
            // Inside the outline, pixels are opaque. Outside, the smoothstep argument runs from 0
            // at s = -0.55 to 1 at s = -0.33.
            const float opacity = s[i] >= 0.0f ? 1.0f : (float) render::smoothstep ((s[i] + 0.55) / 0.22);

            pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (channel (colour.getFloatRed()), channel (colour.getFloatGreen()),
                                                                      channel (colour.getFloatBlue()), opacity));
        }
    });

    // The image is stored only after every row has been written.
    out.image = image;
}

void drawCarvedLayer (const CarvedLayer& layer, juce::Graphics& g)
{
    if (! layer.image.isValid())
        return;

    // The saved state keeps the opacity and resampling settings from leaking to later drawing.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Dividing the pixel size by pixelsPerUnit places the image back at its panel position and
    // size.
    drawImageFiltered (g, layer.image, { layer.originX, layer.originY, (float) layer.image.getWidth() / pixelsPerUnit,
                                         (float) layer.image.getHeight() / pixelsPerUnit });
}
} // namespace kelvane
