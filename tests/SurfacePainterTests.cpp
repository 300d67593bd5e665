// Lever cap textures and the gem and LED lamps.

#include "ImageHelpers.h"

#include "controls/Lamps.h"
#include "controls/LeverCaps.h"

#include <gtest/gtest.h>

using testimages::paint;
using testimages::samePixels;

namespace
{
// Shape distance of a pixel of the horizontal cap.
double lyingDistance (int x, int y)
{
    // The 606 by 342 cap is centred at (303, 171) and scaled by 171 pixels per unit, so a distance
    // of 1 is the pill's edge. The 0.5 moves the sample to the pixel centre.
    return kelvane::leverCap::shapeDistance ((x + 0.5 - 303.0) / 171.0, (y + 0.5 - 171.0) / 171.0);
}
} // namespace

TEST (LeverCap, CoverageIsAOnePixelRimAroundThePill)
{
    using kelvane::leverCap::coverage;
    // Exactly at the edge coverage is half (127). It is already 0 at 1.005 and full at 0.994, a
    // band about 1.7 pixels wide at 171 pixels per unit.
    EXPECT_EQ (coverage (1.0), 127);
    EXPECT_EQ (coverage (1.005), 0);
    EXPECT_EQ (coverage (1.2), 0);
    EXPECT_EQ (coverage (0.994), 255);
    EXPECT_EQ (coverage (0.0), 255);

    const auto cap = kelvane::makeHorizontalLeverCap();
    ASSERT_EQ (cap.getWidth(), 606);
    ASSERT_EQ (cap.getHeight(), 342);
    EXPECT_TRUE (cap.hasAlphaChannel());

    int rimPixels = 0;
    for (int y = 0; y < cap.getHeight(); ++y)
    {
        for (int x = 0; x < cap.getWidth(); ++x)
        {
            const double d = lyingDistance (x, y);
            const int alpha = cap.getPixelAt (x, y).getAlpha();
            // In the band, alpha must equal coverage(d) exactly, so the image has to use this same
            // pixel-to-distance mapping.
            if (d >= 1.005)
                ASSERT_EQ (alpha, 0) << x << ", " << y;
            else if (d <= 0.995)
                ASSERT_EQ (alpha, 255) << x << ", " << y;
            else
            {
                ASSERT_EQ (alpha, coverage (d)) << x << ", " << y;
                ++rimPixels;
            }
        }
    }
    EXPECT_GT (rimPixels, 1000);
}

TEST (LeverCap, VerticalCapIsTheSamePillStandingUp)
{
    const auto lying = kelvane::makeHorizontalLeverCap();
    const auto standing = kelvane::makeVerticalLeverCap();
    ASSERT_EQ (standing.getWidth(), 342);
    ASSERT_EQ (standing.getHeight(), 606);

    // Every 7th row and 5th column is sampled. Pixel (y, x) of the standing cap must match (x, y)
    // of the lying one: a transpose.
    for (int y = 0; y < 342; y += 7)
        for (int x = 0; x < 606; x += 5)
            ASSERT_EQ (standing.getPixelAt (y, x).getAlpha(), lying.getPixelAt (x, y).getAlpha()) << x << ", " << y;
}

TEST (LeverCap, IsAFaintlyCyanGreyLitFromTheUpperLeft)
{
    for (const auto& cap : { kelvane::makeHorizontalLeverCap(), kelvane::makeVerticalLeverCap() })
    {
        const auto centre = cap.getPixelAt (cap.getWidth() / 2 + 40, cap.getHeight() / 2 + 40);
        // Green and blue sit exactly one step above red.
        EXPECT_EQ (centre.getGreen(), centre.getRed() + 1);
        EXPECT_EQ (centre.getBlue(), centre.getRed() + 1);

        // The bevel facing the light is brighter than the one facing away.
        const int w = cap.getWidth(), h = cap.getHeight();
        // The two samples sit 35% of the size from the centre toward opposite corners.
        const auto upperLeft = cap.getPixelAt (w / 2 - (int) (0.35 * w), h / 2 - (int) (0.35 * h));
        const auto lowerRight = cap.getPixelAt (w / 2 + (int) (0.35 * w), h / 2 + (int) (0.35 * h));
        EXPECT_GT (upperLeft.getRed(), lowerRight.getRed());
    }
}

// Rendered once: every control shares the render's pixels instead of holding a copy.
TEST (LeverCap, EveryCallHandsOutTheOneRender)
{
    const auto first = kelvane::makeHorizontalLeverCap();
    const auto second = kelvane::makeHorizontalLeverCap();
    EXPECT_TRUE (samePixels (first, kelvane::leverCap::render (true)));
    // Equal pixel data pointers mean the calls share one image rather than copies.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
    EXPECT_EQ (kelvane::makeVerticalLeverCap().getPixelData(), kelvane::makeVerticalLeverCap().getPixelData());
}

TEST (GemLamp, LevelsBelowTheThresholdDrawNoGlow)
{
    const juce::Colour amber (0xffffad36);
    const auto gem = [&] (float level, bool strong)
    {
        // A gem of radius 4 drawn at the centre of a 40 by 40 image.
        return paint (40, 40, [&] (juce::Graphics& g) { kelvane::drawGemLamp (g, { 20, 20 }, 4.0f, level, strong, amber); });
    };

    const auto unlit = gem (0.0f, false);
    // 0.0005 and negative levels draw the same as 0, while 0.01 already differs, so the threshold
    // lies between 0.0005 and 0.01.
    EXPECT_TRUE (samePixels (unlit, gem (0.0005f, false)));
    EXPECT_TRUE (samePixels (unlit, gem (-1.0f, true)));
    EXPECT_FALSE (samePixels (unlit, gem (0.01f, false)));

    // The glow reaches 2.1 r, or 3.6 r when strong, beyond the glass seat.
    EXPECT_EQ (unlit.getPixelAt (20 + 6, 20).getAlpha(), 0);
    // 6 pixels is 1.5 r, inside the normal glow's 8.4. 11 pixels is 2.75 r, past the normal glow
    // but inside the strong glow's 14.4.
    EXPECT_GT (gem (1.0f, false).getPixelAt (20 + 6, 20).getAlpha(), 0);
    EXPECT_EQ (gem (1.0f, false).getPixelAt (20 + 11, 20).getAlpha(), 0);
    EXPECT_GT (gem (1.0f, true).getPixelAt (20 + 11, 20).getAlpha(), 0);

    // Levels above 1 are clamped.
    EXPECT_TRUE (samePixels (gem (1.0f, true), gem (3.0f, true)));
}

TEST (LedLamp, SitsInASixteenUnitBezelAroundItsGem)
{
    const juce::Colour amber (0xffffad36);
    const auto led = [&] (float level)
    {
        // The lamp is drawn at (10, 10) with a 4x scale, so one unit is 4 pixels.
        return paint (80, 80, [&] (juce::Graphics& g) { kelvane::drawLedLamp (g, { 10, 10 }, level, amber); }, 4.0f);
    };

    const auto lit = led (1.0f);
    const auto ink = testimages::inkBounds (lit);
    // Ink spans 8.3 units either side of the centre, slightly wider than the 16-unit bezel.
    EXPECT_NEAR (ink.getX(), (10 - 8.3) * 4, 1);
    EXPECT_NEAR (ink.getRight(), (10 + 8.3) * 4, 1);

    // Pixel (40, 40) is the lamp's centre at (10, 10) units. Lit, it must be over half a
    // brightness step brighter than unlit.
    const auto centreLit = lit.getPixelAt (40, 40);
    const auto centreUnlit = led (0.0f).getPixelAt (40, 40);
    EXPECT_GT (centreLit.getBrightness(), centreUnlit.getBrightness() + 0.5f);
}
