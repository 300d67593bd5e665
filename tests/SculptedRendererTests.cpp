/*
 * Checks the rendered knob artwork: how angles pick frames, graphite frame banks built from 2 by 2
 * supersampled knob geometry, cached knob shadows, the well ring, the sculpted time knob and its
 * shadow map, the chamfer distance field, and carving paths into a texture. Several tests compare
 * a multi-worker render against a single-worker one byte for byte through sameBytes, so any
 * nondeterminism in worker scheduling shows up as a failure. Knob-space tests map knob units,
 * extent 1.29 either side of centre with y up, onto frame pixels through pixelAtKnobPoint.
 */
#include "ImageHelpers.h"
#include "look/CarvedLayer.h"
#include "look/KnobRenderer.h"
#include "look/SculptedTimeKnob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// The pixel under a point given in knob units (extent 1.29 either side).
juce::Colour pixelAtKnobPoint (const juce::Image& frame, double x, double y)
{
    // Worked example, for a 192-pixel frame: x = 0.5 gives (0.3876 + 1) * 96 = 133.2, so column
    // 133. y = 0.5 gives (1 - 0.3876) * 96 = 58.8, so row 58; y is flipped so that positive y is
    // up.
    const int n = frame.getWidth();
    return frame.getPixelAt ((int) ((x / 1.29 + 1.0) * 0.5 * n), (int) ((1.0 - y / 1.29) * 0.5 * n));
}

// Bounds and format must match first. Rows are then compared through their own line pointers over
// width * pixelStride bytes, so differing line strides or padding bytes don't matter.
bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

// Compares what the workers stored, not frames rendered on demand.
template <typename Bank>
void expectSameFrames (const Bank& serial, const Bank& parallel)
{
    // Waiting makes every frame the parallel workers store present before any is read.
    parallel.waitForAllFrames();
    for (int f = 0; f < kelvane::knobFrameCount; ++f)
        ASSERT_TRUE (sameBytes (serial.getFrame (f), parallel.getFrame (f))) << "frame " << f;
}

// A minimum of 1 counts any pixel that isn't fully clear; 255 counts only opaque ones.
int countAlpha (const juce::Image& image, int minimum)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() >= minimum;
    return count;
}
} // namespace

TEST (FrameIndexForAngle, MapsHalfTurnsToTheEndFramesWithoutWrapping)
{
    // The expectations map 120 frames per half turn around frame 120 at angle 0. Angles between a
    // half and a full turn clamp to frame 0 or 240. Whole extra turns are dropped first: 2pi +
    // pi/2 lands on 180, and 2pi plus half a degree (a third of a frame) lands on 120.
    const std::pair<double, int> cases[] = {
        { -pi, 0 }, { 0.0, 120 }, { pi, 240 }, { pi / 2, 180 }, { -pi / 2, 60 },
        { 1.5 * pi, 240 }, { 1.99 * pi, 240 }, { -1.5 * pi, 0 }, { -1.99 * pi, 0 },
        { 2.0 * pi + 0.5 * pi / 180, 120 + 0 }, { 2.0 * pi + pi / 2, 180 },
    };
    for (const auto& [angle, frame] : cases)
        EXPECT_EQ (kelvane::frameIndexForAngle (angle), frame) << "angle " << angle;
}

TEST (GraphiteFrameBank, MissedPixelsAreTransparentAndOneHitInFourHasAlpha64)
{
    constexpr int size = 32;
    // Samples form a 2 * size square grid, two per pixel each way, stored row by row. A t below
    // 1e9 marks a ray that hit the knob.
    const auto samples = kelvane::renderKnobSamples (kelvane::KnobRenderSettings(), size, 2);
    const altered::knob::FrameBank bank (size, 1);
    const auto& frame = bank.getFrame (37);

    int oneHitPixels = 0, emptyPixels = 0;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            int hits = 0;
            for (int sub = 0; sub < 4; ++sub)
                hits += samples[(size_t) ((2 * y + (sub >> 1)) * 2 * size + 2 * x + (sub & 1))].t < 1.0e9;

            // No hits must give a clear pixel and one hit alpha 64, a quarter of 255 rounded.
            // Pixels with two to four hits aren't checked here.
            if (hits == 0)
            {
                ++emptyPixels;
                EXPECT_EQ (frame.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
            }
            else if (hits == 1)
            {
                ++oneHitPixels;
                EXPECT_EQ (frame.getPixelAt (x, y).getAlpha(), 64) << x << ", " << y;
            }
        }
    }
    // Both counts must be non-zero so the frame really contains silhouette edges and empty
    // background.
    EXPECT_GT (oneHitPixels, 0);
    EXPECT_GT (emptyPixels, 0);
}

TEST (GraphiteFrameBank, PointerInlayIsUpAtFrame120AndRightAtFrame180)
{
    const auto bank = kelvane::graphiteFrameBank();
    const auto brightness = [&] (int f, double x, double y) { return pixelAtKnobPoint (bank->getFrame (f), x, y).getBrightness(); };

    // The inlay is nearly black; the cap around it is a lit graphite grey.
    EXPECT_LT (brightness (120, 0.0, 0.5), 0.5f * brightness (120, 0.5, 0.0));
    EXPECT_LT (brightness (120, 0.0, 0.5), 0.5f * brightness (120, 0.0, -0.5));
    // At frame 180 (a quarter turn) the dark inlay sits to the right, so the knob turns clockwise
    // as the frame index grows. It must be under half the brightness of the cap above it and to
    // its left.
    EXPECT_LT (brightness (180, 0.5, 0.0), 0.5f * brightness (180, 0.0, 0.5));
    EXPECT_LT (brightness (180, 0.5, 0.0), 0.5f * brightness (180, -0.5, 0.0));
    // The shared bank renders 192-pixel frames.
    EXPECT_EQ (bank->getFrame (120).getWidth(), 192);
}

// Frames start from the pixels that never turn; every frame must still be
// what shading all four samples of every pixel at its angle gives.
TEST (GraphiteFrameBank, FramesEqualShadingEveryPixelAtTheirAngle)
{
    constexpr int size = 48;
    const auto samples = kelvane::renderKnobSamples (kelvane::KnobRenderSettings(), size, 2);
    // Uses the same geometry size as the samples above so each expected pixel can be rebuilt from
    // them.
    const altered::knob::FrameBank bank (size, 2);

    // Covers both end frames, the centre frame and two uneven ones.
    for (int f : { 0, 37, 120, 181, 240 })
    {
        kelvane::KnobRenderSettings settings;
        settings.angle = kelvane::knobFrameAngle (f);
        // Cleared to transparent, so pixels with no covered sample stay zero.
        juce::Image expected (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Image::BitmapData data (expected, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                double sum[3] {}, weight = 0.0;
                for (int sub = 0; sub < 4; ++sub)
                {
                    const auto& sample = samples[(size_t) ((2 * y + (sub >> 1)) * 2 * size + 2 * x + (sub & 1))];
                    // colour[3] is the sample's coverage; uncovered samples add nothing.
                    if (sample.colour[3] <= 0.0)
                        continue;
                    double colour[3];
                    kelvane::shadeKnobFrame (sample, settings, std::sin (settings.angle), std::cos (settings.angle), colour);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += sample.colour[3] * colour[c];
                    weight += sample.colour[3];
                }
                if (weight > 0.0)
                    kelvane::render::storePixel (data, x, y, sum[0] / weight, sum[1] / weight, sum[2] / weight, weight * 0.25);
            }
        }

        // The match must be exact, so the bank has to average and store in the same way and order
        // as this loop.
        EXPECT_TRUE (sameBytes (bank.getFrame (f), expected)) << "frame " << f;
    }
}

TEST (GraphiteFrameBank, ParallelRenderMatchesSerialRenderByteForByte)
{
    // The banks differ only in their second argument, 1 against 3.
    expectSameFrames (altered::knob::FrameBank (40, 1), altered::knob::FrameBank (40, 3));
}

TEST (KnobShadowImage, FallsBelowTheKnobAndFadesOut)
{
    for (bool domed : { false, true })
    {
        // Held by reference, so the image lives on beyond the call.
        const auto& shadow = kelvane::knobShadowImage (domed);
        ASSERT_EQ (shadow.getWidth(), 384);
        // The shadow spans 2.25 knob units either side over 384 pixels, 192 per unit of
        // half-width, with y flipped. The corner point (-2.2, 2.2) lands on pixel (4, 4).
        const auto alphaAt = [&] (double x, double y) { return shadow.getPixelAt ((int) ((x / 2.25 + 1) * 192), (int) ((1 - y / 2.25) * 192)).getAlpha(); };

        EXPECT_EQ (alphaAt (-2.2, 2.2), 0);
        EXPECT_GT (alphaAt (0.0, 0.0), 100);
        // Darker below the knob than above by more than 10 alpha steps, so the shadow is cast
        // downward.
        EXPECT_GT (alphaAt (0.0, -1.2), alphaAt (0.0, 1.2) + 10) << "domed " << domed;
    }
    EXPECT_FALSE (sameBytes (kelvane::knobShadowImage (false), kelvane::knobShadowImage (true)));
}

TEST (KnobShadowImage, ParallelRenderMatchesSerialRenderByteForByte)
{
    // The two renders differ only in their last argument, 1 against 2.
    EXPECT_TRUE (sameBytes (kelvane::makeKnobShadowImage (2, 64, 1), kelvane::makeKnobShadowImage (2, 64, 2)));
}

TEST (KnobWellRing, LightensUpperLeftDarkensLowerRightAndLeavesTheWellClear)
{
    const auto ring = kelvane::makeKnobWellRing (43.8f, 68.0f);
    // 544 = 2 * 68 * 4: four pixels per unit over the outer radius either side.
    ASSERT_EQ (ring.getWidth(), 544);

    // Pixel rows grow downward here; y is not flipped.
    const auto at = [&] (double x, double y) { return ring.getPixelAt ((int) (4 * (x + 68)), (int) (4 * (y + 68))); };
    // The point (d, d) lies at radius 50, between the well edge at 43.8 and the outer radius 68.
    const double d = 50.0 / std::sqrt (2.0);
    EXPECT_EQ (at (-d, -d).getRed(), 255);
    EXPECT_GT (at (-d, -d).getAlpha(), 0);
    EXPECT_EQ (at (d, d).getRed(), 0);
    EXPECT_GT (at (d, d).getAlpha(), 0);
    // The centre lies inside the well, and (-67.9, -67.9) lies at a radius of about 96, outside
    // the ring.
    EXPECT_EQ (at (0, 0).getAlpha(), 0);
    EXPECT_EQ (at (-67.9, -67.9).getAlpha(), 0);
}

TEST (SculptedTimeKnob, PointerBarIsUpAtFrame120AndRightAtFrame180)
{
    const auto knob = kelvane::sculptedTimeKnob();
    const auto brightness = [&] (int f, double x, double y) { return pixelAtKnobPoint (knob->getFrame (f), x, y).getBrightness(); };

    EXPECT_EQ (knob->getFrame (0).getWidth(), 256);
    // Unlike the graphite inlay, this pointer bar is bright. At radius 0.85 it must exceed twice
    // the brightness of the same radius a quarter turn away.
    EXPECT_GT (brightness (120, 0.0, 0.85), 2.0f * brightness (120, 0.85, 0.0));
    EXPECT_GT (brightness (120, 0.0, 0.85), 2.0f * brightness (120, 0.0, -0.85));
    EXPECT_GT (brightness (180, 0.85, 0.0), 2.0f * brightness (180, 0.0, 0.85));
    EXPECT_GT (brightness (180, 0.85, 0.0), 2.0f * brightness (180, -0.85, 0.0));
}

TEST (SculptedTimeKnob, OutsidePixelsAreTransparentAndTwoOfFourInsideGiveAlpha128)
{
    constexpr int size = 64;
    const skin::graphite::SculptedTimeKnob knob (size, 2);
    const auto& frame = knob.getFrame (90);
    // Converts a pixel coordinate into knob units over 1.29 either side. The sub-samples sit at
    // quarter and three-quarter offsets inside each pixel.
    const auto screen = [] (double index) { return (2.0 * index / size - 1.0) * 1.29; };

    int halfPixels = 0;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            int inside = 0;
            for (int sub = 0; sub < 4; ++sub)
                inside += std::hypot (screen (x + ((sub & 1) ? 0.75 : 0.25)), screen (y + ((sub & 2) ? 0.75 : 0.25))) <= 1.0;

            // The expected alpha is inside * 255 / 4 rounded: 63.75 gives 64, 127.5 gives 128 and
            // 191.25 gives 191. The silhouette is a circle, so the chosen frame doesn't affect it.
            const int expected[] { 0, 64, 128, 191, 255 };
            EXPECT_EQ (frame.getPixelAt (x, y).getAlpha(), expected[inside]) << x << ", " << y;
            halfPixels += inside == 2;
        }
    }
    // Makes sure the two-of-four case actually occurs.
    EXPECT_GT (halfPixels, 0);
}

TEST (SculptedTimeKnob, ShadowMapColumnThatNeverMeetsTheKnobStaysLit)
{
    constexpr int size = 64;
    const skin::graphite::SculptedTimeKnob::Relief relief (2);
    // Values are stored size by size, row by row, with 1 meaning fully lit. Index row * size is
    // each row's first column.
    const auto lit = skin::graphite::SculptedTimeKnob::sweepShadowMap (relief, size, 0.3);

    double darkest = 1.0;
    for (int row = 0; row < size; ++row)
        EXPECT_GT (lit[(size_t) (row * size)], 0.999) << "row " << row;
    for (double value : lit)
        darkest = std::min (darkest, value);
    // Rules out a map that is lit everywhere.
    EXPECT_LT (darkest, 0.5) << "the knob shades itself somewhere";
}

TEST (SculptedTimeKnob, ParallelRenderMatchesSerialRenderByteForByte)
{
    // Compares a single-worker render against a three-worker one.
    expectSameFrames (skin::graphite::SculptedTimeKnob (64, 1), skin::graphite::SculptedTimeKnob (64, 3));
}

TEST (ChamferDistance, CountsStraightAndDiagonalSteps)
{
    // 10000 stands for "unreached" and must exceed any distance the grid can produce; only the
    // centre cell is a seed.
    std::vector<float> field (25, 10000.0f);
    field[12] = 0.0f;
    kelvane::chamferDistance (field, 5, 5);

    // Straight steps cost 1 and diagonal steps √2. A corner is two diagonals (2.828), and a cell
    // one column off a corner is one diagonal plus one straight step (2.414).
    const float expected[] { 2.828428f, 2.414214f, 2.0f, 2.414214f, 2.828428f,
                             2.414214f, 1.414214f, 1.0f, 1.414214f, 2.414214f,
                             2.0f,      1.0f,      0.0f, 1.0f,      2.0f,
                             2.414214f, 1.414214f, 1.0f, 1.414214f, 2.414214f,
                             2.828428f, 2.414214f, 2.0f, 2.414214f, 2.828428f };
    for (size_t i = 0; i < field.size(); ++i)
        EXPECT_FLOAT_EQ (field[i], expected[i]) << i;
}

class CarvePath : public ::testing::Test
{
protected:
    // A flat grey 64 by 64 texture, matching the colour the brightness checks compare against.
    CarvePath()
    {
        texture = juce::Image (juce::Image::RGB, 64, 64, false);
        juce::Graphics (texture).fillAll (juce::Colour (0xff303234));
    }

    kelvane::CarvedLayer carve (const juce::Path& path, bool boldTail = false, int style = 3)
    {
        kelvane::CarvedLayer layer;
        // Seeded with a 1 by 1 image, so a test expecting an invalid image shows that carvePath
        // cleared the layer rather than leaving it untouched.
        layer.image = juce::Image (juce::Image::ARGB, 1, 1, true);
        kelvane::carvePath (layer, path, texture, area, style, boldTail);
        return layer;
    }

    juce::Image texture;
    juce::Rectangle<float> area { 0, 0, 64, 64 };
};

TEST_F (CarvePath, ParallelCarvingMatchesSerialByteForByte)
{
    // A gradient makes the output depend on where each pixel samples the texture.
    juce::Graphics (texture).setGradientFill (juce::ColourGradient (juce::Colours::black, 0, 0, juce::Colours::grey, 64, 64, false));
    juce::Graphics (texture).fillAll();
    juce::Path lettering;
    lettering.addEllipse (8.0f, 8.0f, 30.0f, 20.0f);
    lettering.addRectangle (40.0f, 10.0f, 12.0f, 40.0f);

    kelvane::CarvedLayer serial, parallel;
    // The two calls differ only in their last argument, 1 against 3.
    kelvane::carvePath (serial, lettering, texture, area, 3, true, 1);
    kelvane::carvePath (parallel, lettering, texture, area, 3, true, 3);
    ASSERT_TRUE (serial.image.isValid());
    EXPECT_TRUE (testimages::samePixels (serial.image, parallel.image));
}

TEST_F (CarvePath, EmptyPathInvalidTextureOrStyleZeroRenderNothing)
{
    juce::Path square;
    square.addRectangle (10, 10, 5, 5);

    EXPECT_FALSE (carve (juce::Path()).image.isValid());
    EXPECT_FALSE (carve (square, false, 0).image.isValid());

    kelvane::CarvedLayer layer;
    // Here the layer starts empty, and an invalid texture must leave it so.
    kelvane::carvePath (layer, square, juce::Image(), area, 3, false);
    EXPECT_FALSE (layer.image.isValid());
}

TEST_F (CarvePath, PathCoveringNoPixelGivesATransparentLayer)
{
    juce::Path sliver;
    // At 0.01 units wide the rectangle covers no pixel, yet the layer must still be created.
    sliver.addRectangle (20.0f, 20.0f, 0.01f, 4.0f);
    const auto layer = carve (sliver);

    ASSERT_TRUE (layer.image.isValid());
    EXPECT_EQ (countAlpha (layer.image, 1), 0);
}

TEST_F (CarvePath, CoversTheBoundsWithAMarginAndLeavesTheBorderTransparent)
{
    juce::Path square;
    square.addRectangle (10, 12, 6, 4);
    const auto layer = carve (square);

    // The margin is 1.5 units: 10 - 1.5 = 8.5 and 12 - 1.5 = 10.5, and the width is 6 + 3 = 9. At
    // 8 pixels per unit that gives 72 by (4 + 3) * 8 = 56 pixels.
    EXPECT_FLOAT_EQ (layer.originX, 8.5f);
    EXPECT_FLOAT_EQ (layer.originY, 10.5f);
    EXPECT_FLOAT_EQ (layer.width, 9.0f);
    ASSERT_EQ (layer.image.getWidth(), 72);
    ASSERT_EQ (layer.image.getHeight(), 56);

    const auto& image = layer.image;
    for (int x = 0; x < image.getWidth(); ++x)
        EXPECT_EQ (image.getPixelAt (x, 0).getAlpha() + image.getPixelAt (x, image.getHeight() - 1).getAlpha(), 0);
    for (int y = 0; y < image.getHeight(); ++y)
        EXPECT_EQ (image.getPixelAt (0, y).getAlpha() + image.getPixelAt (image.getWidth() - 1, y).getAlpha(), 0);

    // Opaque inside, faded out more than 0.55 units outside; the floor is lit
    // brighter than the texture, the wall under the top edge darker.
    EXPECT_EQ (image.getPixelAt (36, 28).getAlpha(), 255);
    // Column 36 is x = 13, mid-square. Row 6 is y = 11.25, 0.75 above the top edge, so fully
    // faded. Row 8 is y = 11.5, 0.5 above, so partly faded. Row 13 is y = 12.125, on the wall.
    // Rows 28 and 40 are y = 14 and 15.5, on the floor.
    EXPECT_EQ (image.getPixelAt (36, 6).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (36, 8).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (36, 8).getAlpha(), 255);
    EXPECT_GT (image.getPixelAt (36, 28).getBrightness(), juce::Colour (0xff303234).getBrightness());
    EXPECT_LT (image.getPixelAt (36, 13).getBrightness(), image.getPixelAt (36, 40).getBrightness());
}

TEST_F (CarvePath, BoldTailThickensOnlyTheGlyphsRightOfItsStart)
{
    juce::Path glyphs;
    glyphs.addRectangle (2, 10, 6, 6);   // left glyph
    glyphs.addRectangle (44, 10, 6, 6);  // right glyph; the tail starts at 2 + 0.62 * 48 = 31.76
    const auto plain = carve (glyphs);
    const auto bold = carve (glyphs, true);

    // Bolding must not change the layer's extent.
    ASSERT_EQ (plain.image.getBounds(), bold.image.getBounds());
    // The path spans x 2 to 50, so originX is 0.5 and the tail column is (31.76 - 0.5) * 8 = 250.
    // Pixels are compared only up to 40 columns (5 units) short of it.
    const int tailColumn = (int) ((31.76f - plain.originX) * 8);
    for (int y = 0; y < plain.image.getHeight(); ++y)
        for (int x = 0; x < tailColumn - 40; ++x)
            ASSERT_EQ (plain.image.getPixelAt (x, y), bold.image.getPixelAt (x, y)) << x << ", " << y;

    const auto insideRight = [&] (const kelvane::CarvedLayer& layer)
    {
        // Counts opaque pixels from the tail column rightward. The bold tail must add some.
        return countAlpha (layer.image.getClippedImage ({ tailColumn, 0, layer.image.getWidth() - tailColumn, layer.image.getHeight() }), 255);
    };
    EXPECT_GT (insideRight (bold), insideRight (plain));
}
