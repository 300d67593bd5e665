#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class DelayProcessor;

namespace kelvane
{
// The magnitude response of the engine's state-variable filter, in its
// frequency-warped analogue form, for one sample rate, cutoff, resonance
// and type (0 high-pass, 1 low-pass, 2 notch).
class FilterResponse
{
public:
    FilterResponse (double sampleRate, double cutoffHz, double resonance, int type);

    // Linear gain at the frequency; 0 from half the sample rate up.
    double magnitude (double hz) const;

private:
    double sampleRate;
    double warpedCutoff;
    double q;
    int type;
};

// Where everything of the curve lands inside a display's bounds: 20 Hz to
// 20 kHz on a log scale across the plot, +18 dB at the top edge and -30 dB
// at the bottom.
struct FilterPlot
{
    enum class Marker { dot, chevronUp, chevronDown };

    FilterPlot (juce::Rectangle<int> bounds, const FilterResponse& response, double cutoffHz);

    float levelY (double magnitude) const;

    juce::Rectangle<int> area;
    float cutoffX;
    float cutoffY;
    Marker marker;
    // One point per column, plus the exact cutoff point between the two
    // columns around it, so a narrow peak or notch is never stepped over.
    std::vector<juce::Point<float>> curve;
};

// The small amber screen with the filter's response curve and a marker at
// the cutoff. It repaints only when the editor asks.
class FilterCurve : public juce::Component
{
public:
    explicit FilterCurve (DelayProcessor& processor);

    void paint (juce::Graphics& g) override;

    // Cutoff to draw in Hz; 0 draws the cutoff parameter. The editor writes
    // it while the envelope moves the cutoff.
    float displayCutoff = 0.0f;

private:
    DelayProcessor* processor;

    float parameterValue (const char* id) const;
    void paintScreen (juce::Graphics& g) const;
    static void paintCurve (juce::Graphics& g, const FilterPlot& plot);
    static void paintMarker (juce::Graphics& g, const FilterPlot& plot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterCurve)
};
} // namespace kelvane
