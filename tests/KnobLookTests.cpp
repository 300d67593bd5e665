/*
 * Pixel tests for the drawing helpers: the graphite knob look, the amber glow arc, the recessed
 * slot, and two slider appearances. Each drawing goes into a fresh transparent 60 x 60 image from
 * blank(), and results are compared pixel by pixel with identical() or by sampling single pixels.
 * The amber knob look is a function-local static, so every GraphiteLooks test draws with the same
 * instance. The last test measures aliasing by comparing a drawn knob with a reference that is
 * drawn four times as large and box-averaged.
 */
#include "look/EnvelopeSliderAppearance.h"
#include "look/GlowArc.h"
#include "look/GraphiteKnobLookAndFeel.h"
#include "look/InputTrimAppearance.h"
#include "look/Palette.h"
#include "look/PixelLayer.h"
#include "look/RecessedSlot.h"

#include <gtest/gtest.h>

namespace
{
juce::Image blank() { return juce::Image (juce::Image::ARGB, 60, 60, true, juce::SoftwareImageType()); }

// Compares only over the size of `a`. Every caller passes images from blank(), which are all 60 x
// 60.
bool identical (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// An image counts as empty when every pixel still equals the cleared, transparent state.
bool isEmpty (const juce::Image& image) { return identical (image, blank()); }

// `pos` is the slider proportion from 0 to 1. The knob box is 52 x 52 at (4, 4), so it is centred
// on (30, 30). The default rotary range runs from -2.3 to 2.3 radians.
juce::Image drawKnob (skin::GraphiteKnobLookAndFeel& look, float pos, float start = -2.3f, float end = 2.3f)
{
    auto image = blank();
    juce::Graphics g (image);
    juce::Slider slider;
    look.drawRotarySlider (g, 4, 4, 52, 52, pos, start, end, slider);
    return image;
}

// Draws a glow arc of radius 20, centred on the image, from -2 to 2 radians.
juce::Image drawGlow (float intensity, float widthScale)
{
    auto image = blank();
    juce::Graphics g (image);
    juce::Path arc;
    arc.addCentredArc (30, 30, 20, 20, 0, -2, 2, true);
    kelvane::drawAmberGlowArc (g, arc, intensity, widthScale);
    return image;
}

struct GraphiteLooks : public ::testing::Test
{
    static skin::GraphiteKnobLookAndFeel& amber() { static skin::GraphiteKnobLookAndFeel look (kelvane::palette::accent); return look; }
};
} // namespace

TEST_F (GraphiteLooks, ShareOneFrameBankAndDrawNoArcAtTheStart)
{
    skin::GraphiteKnobLookAndFeel blue (juce::Colour (0xff42b9ff));
    // Two looks with different accent colours hold the same frame bank pointer, and it is the
    // shared bank function's pointer.
    EXPECT_EQ (blue.frames, amber().frames);
    EXPECT_EQ (blue.frames, kelvane::graphiteFrameBank());

    // At the start only the frame is drawn: the pixel under the arc's start stays clear.
    const auto start = drawKnob (amber(), 0.0f);
    // A travel of 0.0002, which is about 0.0009 radians over the 4.6-radian range, already changes
    // pixels. A travel of 0.0001 still draws exactly the start image.
    const auto travelled = drawKnob (amber(), 0.0002f);
    EXPECT_FALSE (identical (start, travelled));
    EXPECT_TRUE (identical (start, drawKnob (amber(), 0.0001f)));
}

TEST_F (GraphiteLooks, AnglesAWholeTurnApartShowTheSamePointer)
{
    // A slider's rotary angles lie between 0 and 4 pi; the default range starts at 1.2 pi.
    constexpr float pi = juce::MathConstants<float>::pi;
    // At pos 0 only the start angle matters. 1.2 pi and -0.8 pi are a whole turn apart, as are 2.5
    // pi and 0.5 pi. pi is not a whole turn from 1.2 pi, so its image must differ.
    EXPECT_TRUE (identical (drawKnob (amber(), 0.0f, 1.2f * pi), drawKnob (amber(), 0.0f, -0.8f * pi)));
    EXPECT_TRUE (identical (drawKnob (amber(), 0.0f, 2.5f * pi), drawKnob (amber(), 0.0f, 0.5f * pi)));
    EXPECT_FALSE (identical (drawKnob (amber(), 0.0f, 1.2f * pi), drawKnob (amber(), 0.0f, pi)));
}

TEST_F (GraphiteLooks, OnlyTheExactAmberTakesTheAmberGlow)
{
    // This colour differs from the accent only in alpha, yet it must not get the amber glow.
    skin::GraphiteKnobLookAndFeel almostAmber (kelvane::palette::accent.withAlpha ((juce::uint8) 0xfe));
    const auto amberKnob = drawKnob (amber(), 0.7f);
    EXPECT_FALSE (identical (amberKnob, drawKnob (almostAmber, 0.7f)));

    // The amber look's arc is exactly the amber glow painter's.
    auto expected = blank();
    {
        juce::Graphics g (expected);
        // -2.3 + 0.7 x 4.6 = 0.92 radians, the pointer angle for pos 0.7.
        const float angle = -2.3f + 0.7f * (2.3f - -2.3f);
        // 2 x 1.29 x 22.2 = 57.276, which lround turns into a 57-pixel frame.
        const float side = 2.0f * 1.29f * (23.0f - 0.8f);
        // Draws the frame for this angle, prerendered at 57 pixels and centred on the knob centre,
        // before the arc goes on top.
        kelvane::drawOnPixels (g, { 1.0f, {} }, amber().frames->frameAtPixels (kelvane::frameIndexForAngle (angle), (int) std::lround (side)), { 30, 30 });
        juce::Path arc;
        arc.addCentredArc (30, 30, 21.8f, 21.8f, 0, -2.3f, angle, true);
        kelvane::drawAmberGlowArc (g, arc, 1.0f, 1.0f);
    }
    EXPECT_TRUE (identical (amberKnob, expected));
}

TEST (AmberGlowArc, ClampsIntensityAndDrawsNothingWhenOff)
{
    // Intensity above 1 clamps, so 1.7 draws exactly as 1.0. Zero or negative intensity or width
    // draws nothing at all.
    EXPECT_TRUE (identical (drawGlow (1.7f, 1.0f), drawGlow (1.0f, 1.0f)));
    EXPECT_FALSE (identical (drawGlow (0.5f, 1.0f), drawGlow (1.0f, 1.0f)));
    for (auto [intensity, widthScale] : { std::pair { 0.0f, 1.0f }, { -0.5f, 1.0f }, { 1.0f, 0.0f }, { 1.0f, -1.0f } })
        EXPECT_TRUE (isEmpty (drawGlow (intensity, widthScale))) << intensity << " " << widthScale;
}

TEST (RecessedSlot, ThinSlotStillFillsItsOuterShape)
{
    auto image = blank();
    juce::Graphics g (image);
    // The slot is only 0.6 pixels tall at y 20, yet the pixel at (30, 20) must still be covered.
    kelvane::drawRecessedSlot (g, { 10.0f, 20.0f, 40.0f, 0.6f });
    EXPECT_GT (image.getPixelAt (30, 20).getAlpha(), 0);

    auto wide = blank();
    juce::Graphics gw (wide);
    kelvane::drawRecessedSlot (gw, { 10.0f, 20.0f, 40.0f, 10.0f });
    // In a 10-pixel slot, row 21, near the top edge, must be darker than row 27.
    EXPECT_LT (wide.getPixelAt (30, 21).getBrightness(), wide.getPixelAt (30, 27).getBrightness()) << "shadow along the upper inner edge";
}

TEST (EnvelopeSliderAppearance, ValueTextIsZeroNearZeroAndSignedOtherwise)
{
    // Values are rounded to two decimals. Any value whose two-decimal text would be zero prints as
    // a bare "0", so 0.0049 gives "0" while 0.005 rounds up to "+0.01".
    const std::pair<double, const char*> cases[] {
        { 0.0, "0" }, { 0.0049, "0" }, { -0.0049, "0" }, { 0.005, "+0.01" }, { 0.42, "+0.42" },
        { -0.27, "-0.27" }, { 1.0, "+1.00" }, { -1.0, "-1.00" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (kelvane::EnvelopeSliderAppearance::valueText (value), juce::String (text)) << value;
}

TEST (EnvelopeSliderAppearance, LayoutsPlaceTheTrackAndNoTextBox)
{
    juce::Slider slider;
    slider.setSize (110, 38);
    kelvane::EnvelopeSliderAppearance envelope;
    // Both layouts keep the right edge at 98 (30 + 68 and 12 + 86). Compact mode only moves the
    // left edge from 30 to 12.
    EXPECT_EQ (envelope.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (30, 12, 68, 9));
    envelope.compact = true;
    EXPECT_EQ (envelope.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (12, 12, 86, 9));
    EXPECT_TRUE (envelope.getSliderLayout (slider).textBoxBounds.isEmpty());

    quendra::InputTrimAppearance trim;
    EXPECT_EQ (trim.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (0, 18, 23, 45));
}

namespace
{
// Weighted luminance on the 0 to 255 channel scale, using the 0.3 / 0.59 / 0.11 weights.
float luma (juce::Colour c) { return 0.3f * c.getRed() + 0.59f * c.getGreen() + 0.11f * c.getBlue(); }

// The mean difference of each pixel's luminance from the mean of its four neighbours: what aliasing adds.
double highFrequency (const juce::Image& image)
{
    // Skips the one-pixel border so that every pixel has four neighbours. For a 60 x 60 image it
    // averages over 58 x 58 = 3364 pixels.
    double sum = 0.0;
    for (int y = 1; y < image.getHeight() - 1; ++y)
        for (int x = 1; x < image.getWidth() - 1; ++x)
            sum += std::abs (luma (image.getPixelAt (x, y)) - 0.25f * (luma (image.getPixelAt (x - 1, y)) + luma (image.getPixelAt (x + 1, y))
                                                                       + luma (image.getPixelAt (x, y - 1)) + luma (image.getPixelAt (x, y + 1))));
    return sum / ((image.getWidth() - 2) * (image.getHeight() - 2));
}
} // namespace

// A 192-pixel frame drawn 57 pixels wide keeps the detail a correct
// downscale keeps, and no more: the reference draws the frame four times as
// large (where bilinear filtering is exact enough) and averages 4 x 4 blocks.
TEST_F (GraphiteLooks, FramesDrawnFarBelowTheirSizeAreNotAliased)
{
    const auto drawn = drawKnob (amber(), 0.0f);

    const int factor = 4;
    // The reference canvas is 240 x 240. The scale transform below makes the same 60-unit
    // coordinates fill it.
    juce::Image large (juce::Image::ARGB, 60 * factor, 60 * factor, true, juce::SoftwareImageType());
    {
        juce::Graphics g (large);
        g.addTransform (juce::AffineTransform::scale ((float) factor));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const float side = 2.0f * 1.29f * (23.0f - 0.8f);
        // Draws the frame for the start angle, since the knob is at pos 0, at 57.276 units, which
        // is about 229 real pixels.
        g.drawImage (amber().frames->getFrame (kelvane::frameIndexForAngle (-2.3)), juce::Rectangle<float> (side, side).withCentre ({ 30, 30 }));
    }
    auto reference = blank();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
        {
            // Colour channels are weighted by alpha, so transparent samples add coverage but no
            // colour. Alpha is the mean over the 16 samples. For example, 8 opaque white samples
            // out of 16 give white at alpha 0.5.
            float sum[4] {};
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                {
                    const auto c = large.getPixelAt (x * factor + i, y * factor + j);
                    const float a = c.getFloatAlpha();
                    sum[0] += a;
                    sum[1] += a * c.getFloatRed();
                    sum[2] += a * c.getFloatGreen();
                    sum[3] += a * c.getFloatBlue();
                }
            const float n = (float) (factor * factor);
            // Blocks with no coverage are left transparent. This also avoids dividing by zero.
            if (sum[0] > 0.0f)
                reference.setPixelAt (x, y, juce::Colour::fromFloatRGBA (sum[1] / sum[0], sum[2] / sum[0], sum[3] / sum[0], sum[0] / n));
        }

    // The drawn knob may carry at most 20% more high-frequency energy than the box-filtered
    // reference.
    EXPECT_LT (highFrequency (drawn), 1.2 * highFrequency (reference)) << "reference " << highFrequency (reference);
}
