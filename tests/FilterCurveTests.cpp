// The filter response curve: its response model, where the curve and the
// cutoff marker land, and the display painted from a prepared processor.

#include "ImageHelpers.h"
#include "ProcessorHarness.h"

#include "displays/FilterCurve.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ids = kelvane::ids;
using kelvane::FilterPlot;
using kelvane::FilterResponse;

namespace
{
// The same integers go to FilterResponse and, through filterAt, to the filterType parameter, so
// both must number the three types alike.
enum FilterType { highPass = 0, lowPass = 1, notch = 2 };

// The editor's size of the curve.
const juce::Rectangle<int> curveBounds { 0, 0, 111, 49 };

// Converts a linear magnitude to decibels: 1 gives 0 dB and 1/√2 gives -3.01 dB; std::log10 of
// zero is minus infinity, so exact silence is checked on the magnitude itself, never through this
// helper.
double decibels (double magnitude)
{
    return 20.0 * std::log10 (magnitude);
}

// The same cutoffHz goes into the response and into the plot as the marker's frequency, so the
// marker lands on the point the response is evaluated at.
FilterPlot plot (double cutoffHz, double resonance, int type, double rate = 48000.0)
{
    return FilterPlot (curveBounds, FilterResponse (rate, cutoffHz, resonance, type), cutoffHz);
}

// Inverts the plot's horizontal mapping: the fraction across the area maps logarithmically onto 20
// Hz to 20 kHz as 20 × 1000^fraction, so the left edge is 20 Hz, the middle about 632 Hz and the
// right edge 20 kHz.
double columnHz (const FilterPlot& p, float x)
{
    return 20.0 * std::pow (1000.0, (x - (float) p.area.getX()) / (double) p.area.getWidth());
}
} // namespace

TEST (FilterResponse, HighAndLowPassAreThreeDecibelsDownAtTheCutoffWithoutResonance)
{
    // cutoffUsed is where the -3.01 dB (1/√2) point is checked; when the cutoff exceeds 0.49 of
    // the rate it is the limit, as in 0.49 × 32000 = 15680.
    struct Case { double rate, cutoff, cutoffUsed; };
    const Case cases[] {
        { 48000, 1000, 1000 }, { 44100, 120, 120 }, { 96000, 15000, 15000 }, { 48000, 20, 20 },
        { 32000, 20000, 15680 },   // limited to 0.49 of the rate, as in the engine
    };
    for (const auto& c : cases)
        for (const auto type : { highPass, lowPass })
            EXPECT_NEAR (decibels (FilterResponse (c.rate, c.cutoff, 0.0, type).magnitude (c.cutoffUsed)), -3.01, 0.01)
                << c.rate << " Hz, cutoff " << c.cutoff << ", type " << type;
}

TEST (FilterResponse, ShapesAwayFromTheCutoff)
{
    const FilterResponse high (48000, 1000, 0.0, highPass), low (48000, 1000, 0.0, lowPass), cut (48000, 1000, 0.0, notch);
    // One decade below a 1 kHz cutoff the high-pass must already be more than 39 dB down, and the
    // low-pass likewise a decade above.
    EXPECT_LT (decibels (high.magnitude (100)), -39.0);
    EXPECT_NEAR (decibels (high.magnitude (15000)), 0.0, 0.1);
    EXPECT_NEAR (decibels (low.magnitude (100)), 0.0, 0.1);
    EXPECT_LT (decibels (low.magnitude (10000)), -39.0);
    // The notch passes far from its cutoff; the 18 kHz check allows 0.5 dB where the others allow
    // 0.1.
    EXPECT_NEAR (decibels (cut.magnitude (20)), 0.0, 0.1);
    EXPECT_NEAR (decibels (cut.magnitude (18000)), 0.0, 0.5);

    // Resonance 1 gives a Q of 10.007: about +20 dB at the cutoff.
    EXPECT_NEAR (decibels (FilterResponse (48000, 1000, 1.0, lowPass).magnitude (1000)), 20.006, 0.01);
    EXPECT_NEAR (decibels (FilterResponse (48000, 1000, 1.0, highPass).magnitude (1000)), 20.006, 0.01);
}

TEST (FilterResponse, NotchIsSilentAtTheCutoff)
{
    // Exact equality: the model must return 0.0 at the notch frequency for every resonance, not
    // merely a small value, so the plot shows it as silence.
    for (const auto resonance : { 0.0, 0.5, 1.0 })
        for (const auto cutoff : { 20.0, 440.0, 1000.0, 20000.0 })
            EXPECT_EQ (FilterResponse (48000, cutoff, resonance, notch).magnitude (cutoff), 0.0) << cutoff << " Hz, res " << resonance;

    // With the cutoff limited, the zero moves to 15680 Hz rather than the requested 20 kHz.
    EXPECT_EQ (FilterResponse (32000, 20000, 0.0, notch).magnitude (15680), 0.0) << "cutoff limited to 0.49 fs";
}

TEST (FilterResponse, NothingPassesFromHalfTheSampleRate)
{
    // From half the rate upward every type returns exactly 0, including the notch, which otherwise
    // passes high frequencies.
    for (const auto type : { highPass, lowPass, notch })
    {
        const FilterResponse response (32000, 1000, 0.3, type);
        EXPECT_EQ (response.magnitude (16000), 0.0) << type;
        EXPECT_EQ (response.magnitude (19999), 0.0) << type;
    }
    // Just below 16 kHz the high-pass still passes almost fully, so the drop is a hard edge at
    // half the rate rather than a gradual roll-off.
    EXPECT_GT (FilterResponse (32000, 1000, 0.0, highPass).magnitude (15900), 0.9);
}

TEST (FilterPlot, LevelScaleRunsFromPlusEighteenToMinusThirtyDecibels)
{
    const auto p = plot (1000, 0, lowPass);
    // The 111 × 49 bounds inset by 4 on each side leave a 103 × 41 area.
    EXPECT_EQ (p.area, juce::Rectangle<int> (4, 4, 103, 41));
    EXPECT_FLOAT_EQ (p.levelY (std::pow (10.0, 18.0 / 20.0)), 4.0f);
    // +18 dB is the top (y 4) and -30 dB the bottom (y 45), 48 dB over 41 pixels; 0 dB lies 18/48
    // = 0.375 of the way down, at y 19.375.
    EXPECT_FLOAT_EQ (p.levelY (1.0), 4.0f + 41.0f * 0.375f);
    EXPECT_FLOAT_EQ (p.levelY (std::pow (10.0, -30.0 / 20.0)), 45.0f);
    // 20 × log10 (0.00001) is -100 dB, so zero gets the same finite height as that magnitude.
    EXPECT_FLOAT_EQ (p.levelY (0.0), p.levelY (0.00001)) << "silence counts as -100 dB";
}

TEST (FilterPlot, MarkerIsADotOrAChevronAtTheEdgeTheCutoffPointLiesBeyond)
{
    struct Case { double cutoff, resonance; int type; FilterPlot::Marker marker; };
    // A dot when the cutoff point lies within +18 to -30 dB (-3 dB without resonance); resonance 1
    // lifts the peak to about +20 dB, above the top, giving chevronUp; a notch is silent at its
    // cutoff, below the bottom, giving chevronDown.
    const Case cases[] {
        { 1000, 0, lowPass, FilterPlot::Marker::dot },
        { 1000, 0, highPass, FilterPlot::Marker::dot },
        { 80, 0.5, lowPass, FilterPlot::Marker::dot },
        { 1000, 1, lowPass, FilterPlot::Marker::chevronUp },
        { 5000, 1, highPass, FilterPlot::Marker::chevronUp },
        { 1000, 0, notch, FilterPlot::Marker::chevronDown },
        { 20, 1, notch, FilterPlot::Marker::chevronDown },
        { 20000, 0.5, notch, FilterPlot::Marker::chevronDown },
    };
    for (const auto& c : cases)
        EXPECT_EQ (plot (c.cutoff, c.resonance, c.type).marker, c.marker) << c.cutoff << " Hz, res " << c.resonance << ", type " << c.type;

    // Without resonance the dot sits just below the 0 dB height.
    const auto p = plot (1000, 0, lowPass);
    // y grows downward, so a larger cutoffY means lower than the 0 dB line.
    EXPECT_GT (p.cutoffY, p.levelY (1.0));
    EXPECT_NEAR (p.cutoffY, p.levelY (std::pow (10.0, -3.01 / 20.0)), 0.01f);
}

TEST (FilterPlot, TheExactCutoffPointIsInsertedBetweenTheColumnsAroundIt)
{
    const auto p = plot (1000, 1, lowPass);
    // log (50) / log (1000) × 103 puts 1 kHz 58.34 columns in, between columns 58 and 59.
    const auto xc = std::log (1000.0 / 20.0) / std::log (1000.0) * 103.0;   // 58.34
    // One point per column 0 to 103 gives 104, plus the inserted cutoff point makes 105; it sits
    // at index 59, pushing column 59 to index 60.
    ASSERT_EQ (p.curve.size(), 105u);
    EXPECT_FLOAT_EQ (p.curve[58].x, 4.0f + 58.0f);
    EXPECT_FLOAT_EQ (p.curve[59].x, (float) (4.0 + xc));
    EXPECT_FLOAT_EQ (p.curve[59].y, p.cutoffY);
    EXPECT_FLOAT_EQ (p.curve[60].x, 4.0f + 59.0f);

    // The peak would otherwise be stepped over: both neighbouring columns lie below it.
    EXPECT_GT (p.curve[58].y, p.cutoffY + 0.4f);
    EXPECT_GT (p.curve[60].y, p.cutoffY + 2.0f);

    // At 20 Hz and 20 kHz the cutoff falls exactly on column 0 or 103, so nothing is inserted and
    // the count stays 104.
    for (const auto onColumn : { 20.0, 20000.0 })
        EXPECT_EQ (plot (onColumn, 1, lowPass).curve.size(), 104u) << onColumn;
}

TEST (FilterPlot, AtThirtyTwoKilohertzTheCurveDropsOutOfTheBottomFromSixteenKilohertz)
{
    const auto p = plot (1000, 0, highPass, 32000);
    int dropped = 0;
    for (const auto& point : p.curve)
    {
        const auto hz = columnHz (p, point.x);
        // At 32 kHz half the rate is 16 kHz, which falls near column 99.7, so columns 100 to 103
        // have zero magnitude and must sit at the silence height.
        if (hz >= 16000.0)
        {
            EXPECT_FLOAT_EQ (point.y, p.levelY (0.0)) << hz;
            ++dropped;
        }
        else if (hz > 2000.0)
        {
            // Between 2 kHz and 16 kHz the high-pass still passes, so the curve must stay above
            // the bottom edge there.
            EXPECT_LT (point.y, (float) p.area.getBottom()) << hz;
        }
    }
    EXPECT_GE (dropped, 3);
}

//==============================================================================
namespace
{
juce::Image paintCurve (kelvane::FilterCurve& curve, float scale = 4.0f)
{
    // Painted at four times the size so that pixel lookups at scaled plot coordinates land inside
    // the antialiased strokes; the image starts fully transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (111 * scale), juce::roundToInt (49 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    curve.paintEntireComponent (g, false);
    return image;
}

std::unique_ptr<ProcessorHarness> filterAt (double rate, int type, float hz, float resonance)
{
    auto h = std::make_unique<ProcessorHarness> (rate);
    h->set (ids::filterType, (float) type);
    h->set (ids::filterHz, hz);
    h->set (ids::filterRes, resonance);
    // prepare runs after the parameter sets and at the same rate the harness was made with.
    h->prepare (rate);
    return h;
}

float brightness (juce::Colour c)
{
    // Perceived brightness, 0 to 1, tells whether the bright curve covers a pixel.
    return c.getPerceivedBrightness();
}
} // namespace

TEST (FilterCurve, DrawsTheCutoffParameterUntilTheEditorGivesACutoff)
{
    auto h = filterAt (48000, lowPass, 1000, 0.5f);
    kelvane::FilterCurve curve (*h->processor);
    curve.setBounds (curveBounds);

    // displayCutoff 0 means no cutoff from the editor, so painting uses the filterHz parameter;
    // setting it to that same 1000 Hz must give identical pixels, and 4000 Hz must not.
    EXPECT_EQ (curve.displayCutoff, 0.0f);
    const auto fromParameter = paintCurve (curve);
    curve.displayCutoff = 1000.0f;
    EXPECT_TRUE (testimages::samePixels (paintCurve (curve), fromParameter));
    curve.displayCutoff = 4000.0f;
    EXPECT_FALSE (testimages::samePixels (paintCurve (curve), fromParameter));
}

TEST (FilterCurve, HotDotSitsAtTheCutoffPoint)
{
    auto h = filterAt (48000, highPass, 1000, 0);
    kelvane::FilterCurve curve (*h->processor);
    curve.setBounds (curveBounds);
    const auto image = paintCurve (curve);

    const auto p = plot (1000, 0, highPass);
    // The plot's cutoff coordinates are multiplied by 4 to match paintCurve's scale.
    const auto dot = image.getPixelAt (juce::roundToInt (p.cutoffX * 4), juce::roundToInt (p.cutoffY * 4));
    EXPECT_GT (dot.getRed(), 230);
    EXPECT_GT (dot.getGreen(), 190);
}

TEST (FilterCurve, FollowsThePublishedSampleRate)
{
    // A high-pass lies on the 0 dB line up to 20 kHz at 48 kHz, but has
    // nothing left at 18 kHz when the engine runs at 32 kHz.
    const auto zeroDbRow = juce::roundToInt (plot (1000, 0, highPass).levelY (1.0) * 4);
    // log (900) / log (1000) × 103 + 4 is about 105.43, so 18 kHz falls at pixel column 422 at
    // four times scale.
    const auto column18k = juce::roundToInt ((4.0 + std::log (18000.0 / 20.0) / std::log (1000.0) * 103.0) * 4);

    const auto curveLevelAt18k = [&] (double rate)
    {
        auto h = filterAt (rate, highPass, 1000, 0);
        kelvane::FilterCurve curve (*h->processor);
        curve.setBounds (curveBounds);
        return brightness (paintCurve (curve).getPixelAt (column18k, zeroDbRow));
    };
    EXPECT_GT (curveLevelAt18k (48000), 0.5f);
    // At 32 kHz, 18 kHz lies above half the rate, so the curve has dropped to the silence height
    // and leaves this pixel dark.
    EXPECT_LT (curveLevelAt18k (32000), 0.3f);
}
