/*
 * Plots the filter's magnitude response on the small screen. FilterResponse turns sample rate,
 * cutoff, resonance and type into a closed-form gain at any frequency. FilterPlot maps that gain
 * onto a log-frequency, dB-level grid inside the bounds inset by 4, and samples one point per
 * pixel column plus the cutoff itself. On every paint, FilterCurve builds both from the
 * processor's current values and draws its layers bottom to top: background, glow with scan lines,
 * level lines, curve, cutoff marker, then glass, inner shadow and border.
 */
#include "displays/FilterCurve.h"

#include "displays/DisplayFrame.h"
#include "look/Palette.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>

namespace kelvane
{
namespace
{
    constexpr double lowestHz = 20.0;
    // A frequency ratio, not a count: 20 Hz times 1000 is the right edge.
    constexpr double decadesShown = 1000.0;   // 20 Hz to 20 kHz
    constexpr float frameCorner = 5.0f;

    const juce::Colour hotDot { 0xffffdf9e };
    const juce::Colour curveCore { 0xffefd5b3 };
    const juce::Colour borderEdge { 0xff505656 };

    // Same resonance law as the engine: 0 gives a Q of 0.707, 1 about 10.
    double qForResonance (double r)
    {
        // r = 0 gives 0.707 and r = 1 gives 10.007. The square puts most of the rise near the top
        // of the knob's range.
        return 9.3 * r * r + 0.707;
    }

    double columnHz (int column, int width)
    {
        // Column 0 is 20 Hz and column width is 20 kHz. The middle column gives 20 * sqrt (1000),
        // about 632 Hz.
        return lowestHz * std::pow (decadesShown, (double) column / (double) width);
    }

    // A cutoff point above or below the plot area gets a chevron on that edge instead of a dot.
    FilterPlot::Marker markerFor (float y, juce::Rectangle<int> area)
    {
        if (y < (float) area.getY())
            return FilterPlot::Marker::chevronUp;
        if (y > (float) area.getBottom())
            return FilterPlot::Marker::chevronDown;
        return FilterPlot::Marker::dot;
    }

    juce::Path chevron (float x, float tip, float arms)
    {
        juce::Path path;
        path.startNewSubPath (x - 1.8f, arms);
        path.lineTo (x, tip);
        path.lineTo (x + 1.8f, arms);
        return path;
    }
} // namespace

//==============================================================================
FilterResponse::FilterResponse (double sampleRateIn, double cutoffHz, double resonance, int typeIn)
    : sampleRate (sampleRateIn),
      warpedCutoff (std::tan (juce::MathConstants<double>::pi * std::min (0.49 * sampleRateIn, cutoffHz) / sampleRateIn)),
      q (qForResonance (resonance)),
      type (typeIn)
{
}

double FilterResponse::magnitude (double hz) const
{
    // The warped frequency tan (pi * hz / sampleRate) runs to infinity at half the sample rate, so
    // frequencies from there up return no gain.
    if (hz >= sampleRate * 0.5)
        return 0.0;

    const auto omega = std::tan (juce::MathConstants<double>::pi * hz / sampleRate) / warpedCutoff;
    const auto omega2 = omega * omega;
    // At the cutoff omega is 1 and den becomes 1 / q, so the low-pass gain equals q. At resonance
    // 1 that is about 10, or +20 dB, above the +18 dB top, so the marker becomes an up chevron.
    const auto den = std::sqrt ((omega / q) * (omega / q) + (1.0 - omega2) * (1.0 - omega2));

    switch (type)
    {
        case 1:  return 1.0 / den;
        // The notch gives 0 at the cutoff. levelY clamps that to -100 dB, far below the -30 dB
        // floor, so the marker becomes a down chevron.
        case 2:  return std::abs (1.0 - omega2) / den;
        default: return omega2 / den;
    }
}

//==============================================================================
FilterPlot::FilterPlot (juce::Rectangle<int> bounds, const FilterResponse& response, double cutoffHz)
    : area (bounds.getX() + 4, bounds.getY() + 4, std::max (0, bounds.getWidth() - 8), std::max (0, bounds.getHeight() - 8))
{
    const int pw = area.getWidth();
    // The cutoff's x in pixels from the area's left edge. For the panel's 111 x 49 bounds the area
    // is 103 wide, and a 632 Hz cutoff lands near 51.5. Below 20 Hz it is negative.
    const auto xc = std::log (cutoffHz / lowestHz) / std::log (decadesShown) * pw;
    cutoffX = (float) (area.getX() + xc);
    cutoffY = levelY (response.magnitude (cutoffHz));
    marker = markerFor (cutoffY, area);

    // Room for pw + 1 column points plus at most one cutoff point.
    curve.reserve ((size_t) pw + 2);
    for (int i = 0; i <= pw; ++i)
    {
        // The cutoff point goes in only when it lies strictly between two columns. When it falls
        // exactly on a column, that column already samples it.
        if (i > 0 && (double) (i - 1) < xc && xc < (double) i)
            curve.emplace_back (cutoffX, cutoffY);
        curve.emplace_back ((float) (area.getX() + i), levelY (response.magnitude (columnHz (i, pw))));
    }
}

float FilterPlot::levelY (double magnitude) const
{
    const auto db = 20.0 * std::log10 (std::max (0.00001, magnitude));
    // A 48 dB span over the area's height with +18 dB at the top. 0 dB lands 18/48 = 0.375 of the
    // way down, and -30 dB on the bottom edge.
    return (float) (area.getY() + area.getHeight() * (18.0 - db) / 48.0);
}

//==============================================================================
FilterCurve::FilterCurve (DelayProcessor& processorIn)
    : processor (&processorIn)
{
    // The screen only shows things; clicks pass to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

float FilterCurve::parameterValue (const char* id) const
{
    return processor->currentValue (id);
}

void FilterCurve::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    drawDisplayBackground (g, bounds.toFloat(), frameCorner);
    paintScreen (g);

    const auto cutoff = displayCutoff > 0.0f ? displayCutoff : parameterValue (ids::filterHz);
    // The sample rate is loaded from the processor on every paint, so the curve follows a rate
    // change at its next repaint.
    const FilterResponse response (processor->displaySampleRate.load(), cutoff, parameterValue (ids::filterRes),
                                   (int) parameterValue (ids::filterType));
    const FilterPlot plot (bounds, response, cutoff);

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // Lines at a quarter, a half and three quarters of the height mark +6, -6 and -18 dB by
    // levelY's mapping.
    for (const auto fraction : { 0.25f, 0.5f, 0.75f })
        g.fillRect ((float) plot.area.getX(), (float) (plot.area.getY() + (int) ((float) plot.area.getHeight() * fraction)),
                    (float) plot.area.getWidth(), 1.0f);

    paintCurve (g, plot);
    paintMarker (g, plot);

    drawDisplayGlass (g, bounds.toFloat(), frameCorner);
    drawDisplayInnerShadow (g, bounds.toFloat(), frameCorner, 1.0f);
    drawDisplayBorder (g, bounds.toFloat(), frameCorner, borderEdge);
}

// The warm glass behind the curve: a radial glow with fine scan lines.
void FilterCurve::paintScreen (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const juce::Graphics::ScopedSaveState state (g);
    juce::Path inside;
    inside.addRoundedRectangle (1.0f, 1.0f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f), 4.0f);
    // Clipped to a rounded rectangle one unit inside the bounds, so the glow and scan lines stay
    // under the frame's corners.
    g.reduceClipRegion (inside);

    // A radial gradient centred slightly below the middle, whose radius reaches the top-left
    // corner, so the edges end on the darkest colour.
    juce::ColourGradient glow (juce::Colour (0xff31291f), 0.5f * w, 0.52f * h, juce::Colour (0xff151310), 0.0f, 0.0f, true);
    glow.addColour (0.55, juce::Colour (0xff241f1a));
    g.setGradientFill (glow);
    g.fillRect (getLocalBounds());

    g.setColour (juce::Colours::black.withAlpha (0.1f));
    // One faint line every 1.25 units, each 0.2 thick.
    for (float l = 1.0f; l < h - 1.0f; l += 1.25f)
        g.drawLine (1.0f, l, w - 1.0f, l, 0.2f);
}

void FilterCurve::paintCurve (juce::Graphics& g, const FilterPlot& plot)
{
    const juce::Graphics::ScopedSaveState state (g);
    // The clip cuts the curve where it leaves the level range. Out-of-range cutoffs are then shown
    // by chevrons rather than by the curve.
    g.reduceClipRegion (plot.area);

    const auto top = (float) plot.area.getY();
    const auto bottom = (float) plot.area.getBottom();
    // The vertical cutoff line fades to transparent at its top and bottom ends.
    juce::ColourGradient line (palette::accent.withAlpha (0.0f), 0.0f, top, palette::accent.withAlpha (0.0f), 0.0f, bottom, false);
    line.addColour (0.15, palette::accent.withAlpha (0.16f));
    line.addColour (0.5, palette::accent.withAlpha (0.28f));
    line.addColour (0.85, palette::accent.withAlpha (0.16f));
    g.setGradientFill (line);
    g.fillRect (plot.cutoffX - 0.35f, top, 0.7f, bottom - top);

    if (plot.curve.empty())
        return;

    juce::Path path;
    path.startNewSubPath (plot.curve.front());
    for (auto p = plot.curve.begin() + 1; p != plot.curve.end(); ++p)
        path.lineTo (*p);

    // The widest, faintest stroke goes first and the thin bright core last, so the stacked strokes
    // read as a glowing line.
    const std::pair<float, juce::Colour> strokes[] {
        { 5.0f, palette::accent.withAlpha (0.055f) },
        { 2.8f, palette::accent.withAlpha (0.14f) },
        { 1.05f, palette::accent.withAlpha (0.95f) },
        { 0.4f, curveCore.withAlpha (0.78f) },
    };
    for (const auto& [thickness, colour] : strokes)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void FilterCurve::paintMarker (juce::Graphics& g, const FilterPlot& plot)
{
    const auto x = plot.cutoffX;
    if (plot.marker == FilterPlot::Marker::dot)
    {
        // Rings run from largest to smallest, so each smaller one paints over the last.
        const std::pair<float, juce::Colour> rings[] {
            { 6.6f, palette::accent.withAlpha (0.1f) },
            { 4.2f, palette::accent.withAlpha (0.24f) },
            { 2.2f, hotDot.withAlpha (0.95f) },
        };
        for (const auto& [diameter, colour] : rings)
        {
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ x, plot.cutoffY }));
        }
        return;
    }

    const bool down = plot.marker == FilterPlot::Marker::chevronDown;
    // The chevron's tip sits half a unit inside the edge it points at. Its arms end 2 units back
    // toward the middle and 1.8 to either side.
    const auto tip = down ? (float) plot.area.getBottom() - 0.5f : (float) plot.area.getY() + 0.5f;
    g.setColour (palette::accent.withAlpha (0.75f));
    g.strokePath (chevron (x, tip, down ? tip - 2.0f : tip + 2.0f),
                  juce::PathStrokeType (0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace kelvane
