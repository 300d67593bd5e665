/*
 * Builds the logo's pictures once from the banner SVG and then draws them. Lettering shapes are
 * picked out of the banner by CSS class, placed into the logo area together with the "By" and
 * word-mark drawings, and carved into the panel texture. The gem is either the amber picture, with
 * a light-and-shadow layer worked out from its silhouette, or the first stone of an atlas with a
 * stepped drop shadow. The constructor does all the rendering and leaves gemImage invalid when the
 * banner or atlas can't be used, which makes draw a no-op. Drawing puts the carved layers down
 * first and the gem image last, on top.
 */
#include "look/CarvedLogo.h"

#include "look/FilteredImage.h"
#include "look/LogoWordsSvg.h"
#include "look/RenderMath.h"
#include "look/RenderThreads.h"
#include "look/ResourceLoading.h"

#include <tuple>

namespace kelvane
{
namespace
{
const juce::String svgNamespace = "http://www.w3.org/2000/svg";
// The "By" and word-mark targets below lie inside this rectangle; draw places the banner into it,
// and the constructor stretches it onto the real logo area.
const juce::Rectangle<float> designLogoArea { 12.0f, 5.0f, 205.0f, 35.0f };
// Resolution of gemImage, which is laid out in banner units.
constexpr float gemPixelsPerUnit = 4.0f;
// The gem light uses the same grid as the carved layers because it is stored in a CarvedLayer and
// drawn by drawCarvedLayer.
constexpr float lightPixelsPerUnit = CarvedLayer::pixelsPerUnit;

// A drawing with the banner's viewBox and no content, so shapes copied into it keep the banner's
// coordinate system.
std::unique_ptr<juce::XmlElement> emptyDrawing (const juce::XmlElement& banner)
{
    auto svg = std::make_unique<juce::XmlElement> ("svg");
    svg->setAttribute ("xmlns", svgNamespace);
    svg->setAttribute ("viewBox", banner.getStringAttribute ("viewBox"));
    return svg;
}

juce::Path outlineOf (const juce::XmlElement& svg)
{
    // An SVG that doesn't parse gives an empty path.
    if (auto drawable = juce::Drawable::createFromSVG (svg))
        return drawable->getOutlineAsPath();
    return {};
}

// Every element before its children, children in document order.
void visitDepthFirst (const juce::XmlElement& element, const std::function<void (const juce::XmlElement&)>& visit)
{
    visit (element);
    for (auto* child : element.getChildIterator())
        visitDepthFirst (*child, visit);
}

juce::AffineTransform logoPlacement (juce::Rectangle<float> bounds, juce::Rectangle<float> area)
{
    // Scales bounds into area, keeping its proportions, aligned left and centred vertically.
    return juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid).getTransformToFit (bounds, area);
}

std::vector<float> alphaField (const juce::Image& image)
{
    // Alpha of every pixel as 0..1, row-major: entry y * width + x.
    std::vector<float> alpha ((size_t) (image.getWidth() * image.getHeight()));
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha[(size_t) (y * image.getWidth() + x)] = data.getPixelColour (x, y).getFloatAlpha();
    return alpha;
}

// A column of the field read at a fractional row; rows outside count 0.
float sampleRow (const std::vector<float>& field, int width, int height, int x, double row)
{
    // Linear interpolation between rows r0 and r0 + 1: row 2.25 gives 0.75 of row 2 plus 0.25 of
    // row 3; row -0.5 gives half of row 0, because row -1 counts as 0.
    const int r0 = (int) std::floor (row);
    const double t = row - r0;
    const auto at = [&] (int r) { return r >= 0 && r < height ? field[(size_t) (r * width + x)] : 0.0f; };
    return (float) (at (r0) + (at (r0 + 1) - at (r0)) * t);
}

// The atlas's first gem: its left third, keyed out of the black background
// and cropped to the stone.
juce::Image gemFromAtlas (const juce::Image& atlas)
{
    const int w = atlas.getWidth() / 3, h = atlas.getHeight();
    // Kept at least 1 x 1 so the Image gets a valid size even for an atlas narrower than three
    // pixels; with no pixels scanned, nothing is found and the result is invalid.
    juce::Image gem (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true, juce::SoftwareImageType());
    juce::Rectangle<int> stone;
    bool found = false;

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto c = atlas.getPixelAt (x, y);
            // A pixel whose brightest channel is 8 or less becomes transparent, one at 22 or more
            // opaque, and values between ramp linearly: a brightest channel of 15 gives alpha 0.5.
            const float alpha = juce::jlimit (0.0f, 1.0f, (std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) - 8.0f) / 14.0f);
            gem.setPixelAt (x, y, c.withAlpha (alpha));
            if (alpha > 0.5f)
            {
                // The crop box is the union of the pixels more than half opaque, so faint fringe
                // pixels don't widen it.
                stone = found ? stone.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                found = true;
            }
        }
    }

    // An invalid image when no pixel passed, which drawAtlasGem treats as no gem.
    return found ? gem.getClippedImage (stone) : juce::Image();
}
} // namespace

juce::Path extractClassPaths (const juce::XmlElement& banner, const juce::String& className, std::vector<ClassOutline>* outlines)
{
    auto svg = emptyDrawing (banner);
    // For the lettering class, path elements with no class attribute belong to it too.
    const bool lettering = className == "st1";

    visitDepthFirst (banner, [&] (const juce::XmlElement& element)
    {
        const bool unclassed = ! element.hasAttribute ("class");
        if (! element.hasTagName ("path") || ! (element.getStringAttribute ("class") == className || (lettering && unclassed)))
            return;

        // The copy keeps only the element's path data and its own transform, with a white fill;
        // its class and other attributes are left behind.
        auto* path = svg->createNewChildElement ("path");
        path->setAttribute ("d", element.getStringAttribute ("d"));
        path->setAttribute ("fill", "#ffffff");
        path->setAttribute ("transform", element.getStringAttribute ("transform"));

        if (lettering && outlines != nullptr)
        {
            // Each lettering shape is also outlined from its own one-shape drawing, so the
            // constructor can judge it by its own bounds.
            auto single = emptyDrawing (banner);
            single->addChildElement (new juce::XmlElement (*path));
            outlines->push_back ({ outlineOf (*single), unclassed });
        }
    });

    // All matching shapes outlined together; empty when none matched or the drawing doesn't parse.
    return outlineOf (*svg);
}

juce::Path pathFromSvgFitted (const juce::String& svgText, juce::Rectangle<float> target)
{
    const auto drawable = drawableFromSvgText (svgText);
    if (drawable == nullptr)
        return {};

    auto path = drawable->getOutlineAsPath();
    // A centred fit keeps proportions: a drawing twice as wide as tall, fitted into 10 x 9,
    // becomes 10 x 5 with 2 units above and below.
    path.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (path.getBounds(), target));
    return path;
}

void blurField (std::vector<float>& out, const std::vector<float>& in, int width, int height, float sigma)
{
    // The kernel reaches three standard deviations. The exponent makes the deviation 8 * sigma
    // pixels, since sigma is in units at 8 pixels per unit, and k = ceil (24 * sigma). For sigma
    // 0.6 that is 4.8 pixels and 31 taps.
    const int k = (int) std::ceil (24.0f * sigma);
    std::vector<double> weights ((size_t) (2 * k + 1));
    double total = 0.0;
    for (int i = -k; i <= k; ++i)
        total += weights[(size_t) (i + k)] = std::exp (-0.5 * i * i / (64.0 * sigma * sigma));
    // Weights are normalised over the whole kernel; near the edges the out-of-range taps are
    // skipped without renormalising.
    for (auto& w : weights)
        w /= total;

    // Taps are summed in order from -k to k, each output entry in double.
    std::vector<float> horizontal (in.size());
    for (int y = 0; y < height; ++y)
    {
        const float* source = &in[(size_t) (y * width)];
        for (int x = 0; x < width; ++x)
        {
            double sum = 0.0;
            // The tap range is clipped to the row, so reads never leave it.
            for (int i = std::max (-k, -x); i <= std::min (k, width - 1 - x); ++i)
                sum += weights[(size_t) (i + k)] * source[x + i];
            horizontal[(size_t) (y * width + x)] = (float) sum;
        }
    }

    out.assign (in.size(), 0.0f);
    // The vertical pass adds whole rows of the horizontal result into per-column sums, reading
    // memory row by row instead of down columns.
    std::vector<double> sums ((size_t) width);
    for (int y = 0; y < height; ++y)
    {
        std::fill (sums.begin(), sums.end(), 0.0);
        for (int i = std::max (-k, -y); i <= std::min (k, height - 1 - y); ++i)
        {
            const double w = weights[(size_t) (i + k)];
            const float* source = &horizontal[(size_t) ((y + i) * width)];
            for (int x = 0; x < width; ++x)
                sums[(size_t) x] += w * source[x];
        }
        for (int x = 0; x < width; ++x)
            out[(size_t) (y * width + x)] = (float) sums[(size_t) x];
    }
}

void renderGemLight (CarvedLayer& out, const juce::Image& amber, juce::Rectangle<float> r, int threads)
{
    // Cleared first, so an early return leaves the layer marked as empty.
    out.image = {};
    if (! amber.isValid() || r.isEmpty())
        return;

    // The layer covers the gem area plus 4.5 units on every side, room for the shadow pushed below
    // it; the size is in pixels at 8 per unit.
    const auto size = out.cover (r, 4.5f);
    const int w = size.x, h = size.y;

    juce::Image silhouette (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (silhouette);
        // Panel units to layer pixels: shift by the layer origin, then scale by 8, so panel point
        // (originX, originY) lands on pixel 0, 0.
        g.addTransform (juce::AffineTransform::translation (-out.originX, -out.originY).scaled (lightPixelsPerUnit));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (amber, r);
    }
    const auto alpha = alphaField (silhouette);

    const auto gauss = [] (double t) { return std::exp (-0.5 * t * t); };
    std::vector<double> across ((size_t) w);
    for (int x = 0; x < w; ++x)
        across[(size_t) x] = gauss (((((x + 0.5) / lightPixelsPerUnit + out.originX - r.getX()) / r.getWidth()) - 0.5) / 0.32);
    // The same falloff down the gem, centred 52 % of the way down with width 0.28, and taken at a
    // fractional pixel row.
    const auto down = [&] (double q) { return gauss (((((q + 0.5) / lightPixelsPerUnit + out.originY - r.getY()) / r.getHeight()) - 0.52) / 0.28); };

    // The silhouette pushed down the panel, furthest under the gem's middle.
    std::vector<float> nearField (alpha.size()), farField (alpha.size()), weight (alpha.size());
    // Each call writes only row y's entries, so rows can run on any thread.
    renderInParallel (h, threads, [&] (int y)
    {
        for (int x = 0; x < w; ++x)
        {
            const double spread = 1.1 * across[(size_t) x];
            // Each pixel looks for the source row whose offset fits. In units, the offset is
            // spread * (0.72 + 0.28 * down (row)) + 1.05 for near or + 1.35 for far, and four
            // fixed-point steps settle the row it depends on. The start values are those offsets
            // with no spread: 8.4 and 10.8 pixels. Under the middle, with down at 1, the near
            // offset reaches 2.15 units, which is 17.2 pixels.
            double n = y - 8.4, f = y - 10.8;
            for (int i = 0; i < 4; ++i)
            {
                n = y - 8.0 * (spread * (0.72 + 0.28 * down (n)) + 1.05);
                f = y - 8.0 * (spread * (0.72 + 0.28 * down (f)) + 1.35);
            }
            const auto i = (size_t) (y * w + x);
            // Reading the silhouette that many rows above moves its shape down the panel; rows
            // above the layer read as 0.
            nearField[i] = sampleRow (alpha, w, h, x, n);
            farField[i] = sampleRow (alpha, w, h, x, f);
            // How far this pixel leans from the sharp near shadow towards the soft one, strongest
            // under the gem's middle.
            weight[i] = (float) ((0.72 + 0.28 * down (n)) * across[(size_t) x]);
        }
    });

    std::vector<float> contact, nearSharp, nearSoft, farSoft;
    const std::tuple<std::vector<float>*, const std::vector<float>*, float> blurs[] {
        { &contact, &alpha, 0.18f }, { &nearSharp, &nearField, 0.43f }, { &nearSoft, &nearField, 0.6f }, { &farSoft, &farField, 0.6f }
    };
    // The four blurs read and write separate vectors, so they run in parallel; contact is a tight
    // blur of the silhouette itself.
    renderInParallel (4, threads, [&] (int i)
    {
        const auto& [field, source, sigma] = blurs[i];
        blurField (*field, *source, w, h, sigma);
    });

    juce::Image light (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (light, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto i = (size_t) (y * w + x);
            // The contact shadow is sampled 1.28 pixels up, which sets it 0.16 units below the
            // silhouette.
            const double c = sampleRow (contact, w, h, x, y - 1.28);
            const double p = nearSharp[i] + (nearSoft[i] - nearSharp[i]) * weight[i];
            const double open = 1.0 - alpha[i];
            // Shadow falls only outside the gem. The two 0.32-strength shadows combine like a
            // screen, so overlapping darkens less than their sum: p = c = 1 gives 1 - 0.68^2 =
            // 0.5376.
            const double shadow = (1.0 - (1.0 - 0.32 * p) * (1.0 - 0.32 * c)) * open;
            // The warm glow fades where the contact shadow is strong.
            const double glow = (1.0 - c) * open * 0.065 * farSoft[i];
            // Glow laid over black shadow. The colour below is the glow's tone scaled by its share
            // of a, so shadow-only pixels come out black: glow 0.02 over shadow 0.1 gives a =
            // 0.118 and red 0.72 * 0.02 / 0.118, about 0.12.
            const double a = glow + (1.0 - glow) * shadow;
            // Fainter pixels stay transparent from the cleared image, and the division by a never
            // meets zero.
            if (a >= 0.001)
                pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA ((float) (0.72 * glow / a), (float) (0.38 * glow / a),
                                                                          (float) (0.065 * glow / a), (float) a));
        }
    }

    out.image = light;
}

CarvedLogo::CarvedLogo (const juce::XmlElement& banner, const juce::Image& gemAtlas, const juce::Image& panelTexture,
                        juce::Rectangle<float> textureArea, juce::Rectangle<float> logoArea,
                        const juce::Image& amber, juce::Rectangle<float> amberArea, int carveStyleIn)
    : carveStyle (carveStyleIn)
{
    // The words are fitted before any early return, so getByPath has a path even when the banner
    // can't be used.
    byPath = pathFromSvgFitted (logo_words::bySvg, { 114.0f, 18.0f, 10.0f, 9.0f });
    makerPath = pathFromSvgFitted (logo_words::wordMarkSvg, { 128.0f, 15.0f, 89.0f, 15.0f });

    const auto drawable = juce::Drawable::createFromSVG (banner);
    // Returning here leaves gemImage invalid, so draw does nothing.
    if (drawable == nullptr || ! gemAtlas.isValid())
        return;

    bounds = drawable->getDrawableBounds();

    std::vector<ClassOutline> outlines;
    const auto lettering = extractClassPaths (banner, "st1", &outlines);
    const auto accent = extractClassPaths (banner, "st2");
    if (lettering.isEmpty() || accent.isEmpty())
        return;

    auto emblem = accent.getBounds();
    for (const auto& outline : outlines)
    {
        const auto b = outline.path.getBounds();
        // In banner units, the emblem takes in the accent plus lettering shapes that have no
        // class, or that start left of x 80 and are taller than 5.
        if (outline.unclassed || (b.getX() < 80.0f && b.getHeight() > 5.0f))
            emblem = emblem.getUnion (b);
    }

    const auto placement = logoPlacement (bounds, logoArea);
    emblemRight = emblem.transformedBy (placement).getRight();
    // How far the words move right to stay after the emblem: an emblem ending at 110.38667 shifts
    // them by 2 units.
    wordShift = emblemRight - usualEmblemRight;

    // The gem image covers the banner plus 1.3 units on each side at 4 pixels per unit, rounded
    // up: a 200 x 40 banner gives 811 x 171 pixels.
    paddedBounds = bounds.expanded (1.3f);
    gemImage = juce::Image (juce::Image::ARGB, (int) std::ceil (gemPixelsPerUnit * paddedBounds.getWidth()),
                            (int) std::ceil (gemPixelsPerUnit * paddedBounds.getHeight()), true, juce::SoftwareImageType());

    // The emblem's shapes (not the version marking in the lower left corner,
    // nor the banner's own words), then the words set after the emblem.
    juce::Path carve;
    for (const auto& outline : outlines)
    {
        const auto b = outline.path.getBounds();
        // In banner units: shapes without a class or starting left of x 80, except any that start
        // left of x 30 and below y 28.
        if ((outline.unclassed || b.getX() < 80.0f) && ! (b.getX() < 30.0f && b.getY() > 28.0f))
            carve.addPath (outline.path, placement);
    }
    // The word drawings are in design-area coordinates: first shifted by the emblem's change, then
    // stretched from the design area onto the real logo area.
    const auto words = juce::AffineTransform::translation (wordShift, 0.0f)
                           .followedBy (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (designLogoArea, logoArea));
    carve.addPath (byPath, words);
    carve.addPath (makerPath, words);

    carvePath (letteringLayer, carve, panelTexture, textureArea, carveStyle, false);

    // amberArea is in banner units, so the light layer gets it placed into the logo area while
    // gemImage takes it as it is.
    if (amber.isValid() && amberArea.getWidth() > 0.0f && amberArea.getHeight() > 0.0f)
    {
        renderGemLight (gemLightLayer, amber, amberArea.transformedBy (placement));

        juce::Graphics g (gemImage);
        g.addTransform (juce::AffineTransform::translation (-paddedBounds.getX(), -paddedBounds.getY()).scaled (gemPixelsPerUnit));
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (amber, amberArea);
    }
    else
    {
        // Without amber, the atlas's first stone is drawn over the accent shapes' bounds.
        drawAtlasGem (gemAtlas, accent.getBounds());
    }
}

void CarvedLogo::drawAtlasGem (const juce::Image& gemAtlas, juce::Rectangle<float> accentBounds)
{
    const auto gem = gemFromAtlas (gemAtlas);
    if (! gem.isValid())
        return;

    juce::Graphics g (gemImage);
    // Banner units to gemImage pixels: shift by the padded origin, then scale by 4.
    g.addTransform (juce::AffineTransform::translation (-paddedBounds.getX(), -paddedBounds.getY()).scaled (gemPixelsPerUnit));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // A soft drop shadow in three steps, then the stone.
    for (auto [offset, alpha] : { std::pair { 0.85f, 0.12f }, { 0.55f, 0.22f }, { 0.28f, 0.30f } })
    {
        g.setColour (juce::Colours::black.withAlpha (alpha));
        // Drawing with fillAlphaWithBrush turns each pass into a black silhouette of the stone at
        // that step's alpha; the offsets run down and a little right, and the furthest is the
        // faintest.
        g.drawImage (gem, accentBounds.translated (0.65f * offset, offset), juce::RectanglePlacement::stretchToFit, true);
    }
    g.setOpacity (1.0f);
    g.drawImage (gem, accentBounds);
}

void CarvedLogo::draw (juce::Graphics& g) const
{
    // Set only when the constructor got past its early returns.
    if (! gemImage.isValid())
        return;

    const auto placement = logoPlacement (bounds, designLogoArea);
    // Restores opacity, resampling quality and the transform added below when the method returns.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (carveStyle != 0)
        drawCarvedLayer (letteringLayer, g);
    drawCarvedLayer (gemLightLayer, g);

    // The layers above are drawn in the caller's coordinates; only the gem image goes through the
    // banner placement into the design area.
    g.addTransform (placement);
    // The destination is the padded bounds grown to whole gem pixels, so the image keeps its own
    // aspect.
    drawImageFiltered (g, gemImage, { paddedBounds.getX(), paddedBounds.getY(), (float) gemImage.getWidth() / gemPixelsPerUnit,
                                      (float) gemImage.getHeight() / gemPixelsPerUnit });
}
} // namespace kelvane
