#pragma once

#include "look/PixelLayer.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>

namespace kelvane
{
// The buffer display's plot as a picture on the device's pixels: the bars and
// the playhead over a copy of the display's background. A bar is four
// filled shapes (two halos, a body and a core); filling them as paths for
// every bar of every frame cost most of the editor's time. The shapes'
// coverage depends only on where a bar's ends fall within a pixel, so it is
// kept per end and sub-pixel position (to a thirty-second of a pixel), and a
// bar is blended from it in its own colours, as the renderer would blend the
// paths: the two ends, and between them the row the straight sides leave.
// The playhead's picture is kept per sub-pixel position in the same way.
class BufferBars
{
public:
    // One filled shape of a bar: its area and corner in the display's units, and its colour.
    struct Fill
    {
        juce::Rectangle<float> area;
        float corner = 0.0f;
        juce::Colour colour;
    };

    // The fills of the bar at x (its left edge) and half height halfHeight about centreY, lit by the
    // playhead with glow (0 to 1), over the bar colour base; lockMix brightens the body.
    static std::array<Fill, 4> barFills (float x, float centreY, float halfHeight, float glow, juce::Colour base, float lockMix);

    // Draws the playhead at x over the plot from top to bottom.
    static void paintPlayhead (juce::Graphics& g, float x, float top, float bottom);

    // Fits the picture to the plot area (display units) on a device grid. Returns true when the
    // picture was made afresh, so that everything must be drawn into it again.
    bool prepare (const PixelGrid& grid, juce::Rectangle<int> plotArea);

    // The picture's columns that display units left to right touch, within the picture.
    juce::Range<int> columnsOf (float left, float right) const;

    // Copies the background's pixels (a picture of the whole display on the same grid) into the columns.
    void clearColumns (juce::Range<int> columns, const juce::Image& background);

    // Blends a bar, or the playhead at x, into the columns of the picture.
    void addBar (juce::Range<int> columns, float x, float centreY, float halfHeight, float glow, juce::Colour base, float lockMix);
    void addPlayhead (juce::Range<int> columns, float x);

    // Draws the picture where the plot lies.
    void draw (juce::Graphics& g) const;

private:
    // The coverage (0 to 255) of each of a bar's four shapes over the rows of one end of a bar.
    struct EndCoverage
    {
        int rows = 0, columns = 0;
        std::array<std::vector<juce::uint8>, 4> shapes;
        std::array<juce::Range<int>, 4> spans;   // the columns each shape covers in any of the rows
        const juce::uint8* row (int shape, int y) const { return shapes[(size_t) shape].data() + y * columns; }
    };

    const EndCoverage& endCoverage (bool bottom, int columnPhase, int rowPhase);
    const juce::Image& playheadPicture (int columnPhase);

    static constexpr int phases = 32;
    juce::Image picture;
    PixelGrid grid;
    juce::Rectangle<int> plot;
    juce::Point<int> origin;   // the picture's top left on the grid's pixels
    std::map<int, EndCoverage> ends;
    std::map<int, juce::Image> playheads;
};
} // namespace kelvane
