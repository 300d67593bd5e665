#include "displays/BufferBars.h"

#include "look/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvane
{
namespace
{
    const juce::Colour hotCore { 0xffffdf9e };

    // A reference bar tall enough that its two ends lie far apart at any scale.
    constexpr float referenceHalfHeight = 40.0f;
    // From the top of the outer halo to the end of the core's rounded corner: the rows an end shapes.
    constexpr float endDepth = 4.65f;

    int floorDiv (long value, int by)
    {
        return (int) (value >= 0 ? value / by : -((-value + by - 1) / by));
    }

    // A position on the device's pixels to a thirty-second of a pixel: the pixel and the phase within it.
    struct Snapped
    {
        int pixel = 0, phase = 0;
    };

    Snapped snapDown (float device, int phases)
    {
        const auto steps = std::lround (device * (float) phases);
        const auto pixel = floorDiv (steps, phases);
        return { pixel, (int) (steps - (long) pixel * phases) };
    }

    // The last pixel a bottom edge reaches, with the edge's phase in (0, phases].
    Snapped snapUp (float device, int phases)
    {
        const auto steps = std::lround (device * (float) phases);
        const auto pixel = floorDiv (steps + phases - 1, phases) - 1;
        return { pixel, (int) (steps - (long) pixel * phases) };
    }

    // Blends a colour over a pixel it covers by coverage out of 255, as the renderer blends a filled shape.
    // The renderer blends a fully covered pixel with the colour as it is, which an extra alpha of 256 does,
    // and leaves an uncovered one, as 0 does: no branches, as coverage changes from pixel to pixel.
    void blendCovered (juce::PixelARGB& pixel, juce::PixelARGB colour, int coverage)
    {
        pixel.blend (colour, (juce::uint32) (coverage >= 255 ? 256 : std::max (0, coverage)));
    }

    // Colours blended over a run of pixels as PixelARGB::blend blends each, taken apart into bytes: a
    // pixel keeps 256 less the colour's alpha of every channel (out of 256), then gains the colour's,
    // at most 255. The same for every channel, so the loop runs over bytes and the compiler vectorises it.
    template <size_t maxPixels>
    struct ColourRun
    {
        std::array<juce::uint8, 4 * maxPixels> colour {};
        std::array<juce::uint16, 4 * maxPixels> keep {};
        int first = 0, bytes = 0;   // the run's first pixel, and its length in bytes

        void set (int pixel, juce::PixelARGB c)
        {
            std::memcpy (colour.data() + 4 * pixel, &c, 4);
            std::fill_n (keep.data() + 4 * pixel, 4, (juce::uint16) (256 - c.getAlpha()));
        }

        void blendOver (juce::uint8* pixels) const
        {
            pixels += 4 * first;
            const auto* c = colour.data() + 4 * first;
            const auto* k = keep.data() + 4 * first;
            for (int i = 0; i < bytes; ++i)
                pixels[i] = (juce::uint8) std::min (255, c[i] + ((pixels[i] * k[i]) >> 8));
        }
    };

    void fill (juce::Graphics& g, const BufferBars::Fill& f)
    {
        g.setColour (f.colour);
        if (f.corner > 0.0f)
            g.fillRoundedRectangle (f.area, f.corner);
        else
            g.fillRect (f.area);
    }
} // namespace

std::array<BufferBars::Fill, 4> BufferBars::barFills (float x, float cy, float hh, float glow, juce::Colour base, float lockMix)
{
    const auto c = base.interpolatedWith (palette::accent.withAlpha (0.95f), glow);
    const bool halo = glow > 0.005f;
    return { {
        { { x - 3.0f, cy - hh - 4.0f, 7.4f, 2.0f * hh + 8.0f }, 3.5f, palette::accent.withAlpha (halo ? 0.045f * glow : 0.0f) },
        { { x - 1.5f, cy - hh - 2.0f, 4.4f, 2.0f * hh + 4.0f }, 2.0f, palette::accent.withAlpha (halo ? 0.11f * glow : 0.0f) },
        { { x - 1.0f, cy - hh - 1.5f, 3.4f, 2.0f * hh + 3.0f }, 0.0f, c.withAlpha (0.06f + 0.16f * lockMix + 0.1f * glow) },
        { { x, cy - hh, 1.4f, 2.0f * hh }, 0.65f, c.interpolatedWith (hotCore, 0.6f * glow * glow * glow) },
    } };
}

void BufferBars::paintPlayhead (juce::Graphics& g, float x, float top, float bottom)
{
    const std::pair<float, juce::Colour> layers[] {
        { 6.0f, palette::accent.withAlpha (0.065f) },
        { 2.6f, palette::accent.withAlpha (0.18f) },
        { 0.8f, hotCore.withAlpha (0.68f) },
    };
    for (const auto& [width, colour] : layers)
    {
        juce::ColourGradient fade (colour.withAlpha (0.0f), 0.0f, top, colour.withAlpha (0.0f), 0.0f, bottom, false);
        fade.addColour (0.12, colour.withMultipliedAlpha (0.55f));
        fade.addColour (0.5, colour);
        fade.addColour (0.88, colour.withMultipliedAlpha (0.55f));
        g.setGradientFill (fade);
        g.fillRoundedRectangle (x - width / 2.0f, top, width, bottom - top, width / 2.0f);
    }
}

bool BufferBars::prepare (const PixelGrid& newGrid, juce::Rectangle<int> plotArea)
{
    const auto device = [&newGrid] (juce::Point<int> p) { return newGrid.offset + p.toFloat() * newGrid.scale; };
    const auto topLeft = device (plotArea.getTopLeft());
    const auto bottomRight = device (plotArea.getBottomRight());
    const juce::Point<int> newOrigin ((int) std::floor (topLeft.x), (int) std::floor (topLeft.y));
    const int width = (int) std::ceil (bottomRight.x) - newOrigin.x;
    const int height = (int) std::ceil (bottomRight.y) - newOrigin.y;

    if (picture.isValid() && newGrid.scale == grid.scale && newGrid.offset == grid.offset && plotArea == plot
        && picture.getWidth() == width && picture.getHeight() == height)
        return false;

    if (newGrid.scale != grid.scale)
        ends.clear();
    playheads.clear();
    grid = newGrid;
    plot = plotArea;
    origin = newOrigin;
    picture = juce::Image (juce::Image::ARGB, std::max (1, width), std::max (1, height), false);
    return true;
}

juce::Range<int> BufferBars::columnsOf (float left, float right) const
{
    const auto first = (int) std::floor (grid.offset.x + left * grid.scale) - origin.x;
    const auto last = (int) std::ceil (grid.offset.x + right * grid.scale) - origin.x;
    return juce::Range<int> (first, last).getIntersectionWith ({ 0, picture.getWidth() });
}

void BufferBars::clearColumns (juce::Range<int> columns, const juce::Image& background)
{
    const auto from = juce::Rectangle<int> (origin.x + columns.getStart(), origin.y, columns.getLength(), picture.getHeight())
                          .getIntersection (background.getBounds());
    if (from.isEmpty() || background.getFormat() != picture.getFormat())
        return;
    const juce::Image::BitmapData source (background, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::writeOnly);
    for (int y = from.getY(); y < from.getBottom(); ++y)
        std::memcpy (target.getPixelPointer (from.getX() - origin.x, y - origin.y), source.getPixelPointer (from.getX(), y),
                     (size_t) (from.getWidth() * source.pixelStride));
}

const BufferBars::EndCoverage& BufferBars::endCoverage (bool bottom, int columnPhase, int rowPhase)
{
    const auto key = (bottom ? 1 : 0) + 2 * (columnPhase + (phases + 1) * rowPhase);
    if (const auto found = ends.find (key); found != ends.end())
        return found->second;

    const auto s = grid.scale;
    const auto fx = (float) columnPhase / (float) phases;
    const auto fy = (float) rowPhase / (float) phases;
    EndCoverage end;
    end.columns = (int) std::ceil (fx + 7.4f * s) + 1;
    // The last row of a top end and the first of a bottom end lie past the rounded corners: they are the
    // rows the straight sides leave, which repeat between the ends.
    end.rows = bottom ? (int) std::ceil (endDepth * s) + 3 : (int) std::ceil (fy + endDepth * s) + 2;
    const auto length = 2.0f * referenceHalfHeight + 8.0f;
    const auto placement = bottom ? juce::AffineTransform::translation (0.0f, -length).scaled (s).translated (fx, (float) (end.rows - 1) + fy)
                                  : juce::AffineTransform::scale (s).translated (fx, fy);

    const auto fills = barFills (3.0f, referenceHalfHeight + 4.0f, referenceHalfHeight, 1.0f, juce::Colours::white, 0.0f);
    for (size_t shape = 0; shape < fills.size(); ++shape)
    {
        juce::Image coverage (juce::Image::SingleChannel, end.columns, end.rows, true);
        {
            juce::Graphics g (coverage);
            g.addTransform (placement);
            fill (g, { fills[shape].area, fills[shape].corner, juce::Colours::white });
        }
        const juce::Image::BitmapData data (coverage, juce::Image::BitmapData::readOnly);
        auto& values = end.shapes[shape];
        values.resize ((size_t) (end.rows * end.columns));
        auto& span = end.spans[shape];
        for (int y = 0; y < end.rows; ++y)
            for (int x = 0; x < end.columns; ++x)
            {
                const auto value = *data.getPixelPointer (x, y);
                values[(size_t) (y * end.columns + x)] = value;
                if (value > 0)
                    span = span.isEmpty() ? juce::Range<int> (x, x + 1) : span.getUnionWith (juce::Range<int> (x, x + 1));
            }
    }
    return ends.emplace (key, std::move (end)).first->second;
}

// Rows between the ends take the straight sides' row; where the ends come
// closer than that (a short bar), a pixel is covered by what both ends cover
// less what the sides would, as the two ends' areas overlap by the sides'.
void BufferBars::addBar (juce::Range<int> columns, float x, float cy, float hh, float glow, juce::Colour base, float lockMix)
{
    const auto fills = barFills (x, cy, hh, glow, base, lockMix);
    const auto s = grid.scale;
    const auto left = snapDown (grid.offset.x + (x - 3.0f) * s - (float) origin.x, phases);
    const auto top = snapDown (grid.offset.y + (cy - hh - 4.0f) * s - (float) origin.y, phases);
    const auto bottom = snapUp (grid.offset.y + (cy + hh + 4.0f) * s - (float) origin.y, phases);
    const auto& topEnd = endCoverage (false, left.phase, top.phase);
    const auto& bottomEnd = endCoverage (true, left.phase, bottom.phase);
    const int bottomStart = bottom.pixel - bottomEnd.rows + 1;
    const int sidesRow = topEnd.rows - 1;

    // Only the shapes that show: without the playhead's light the halos are clear.
    std::array<juce::PixelARGB, 4> colours;
    juce::Array<int, juce::DummyCriticalSection, 4> shown;
    for (size_t k = 0; k < fills.size(); ++k)
    {
        colours[k] = fills[k].colour.getPixelARGB();
        if (colours[k].getAlpha() > 0)
            shown.add ((int) k);
    }

    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);
    const int firstColumn = std::max (columns.getStart(), left.pixel);
    const int endColumn = std::min (columns.getEnd(), left.pixel + topEnd.columns);
    if (firstColumn >= endColumn)
        return;

    // Between the ends every row is the same: the four shapes over a pixel blend there as one colour,
    // and only the pixels that colour covers change.
    ColourRun<32> sides;
    const int width = std::min (endColumn - firstColumn, (int) sides.colour.size() / 4);
    int lastCovered = -1;
    sides.first = width;
    for (int column = 0; column < width; ++column)
    {
        juce::PixelARGB colour {};
        for (const auto k : shown)
            blendCovered (colour, colours[(size_t) k], topEnd.row (k, sidesRow)[column + firstColumn - left.pixel]);
        sides.set (column, colour);
        if (colour.getAlpha() > 0)
        {
            sides.first = std::min (sides.first, column);
            lastCovered = column;
        }
    }
    sides.bytes = 4 * std::max (0, lastCovered + 1 - sides.first);

    const int firstRow = std::max (0, top.pixel);
    const int lastRow = std::min (picture.getHeight() - 1, bottom.pixel);
    for (int y = firstRow; y <= lastRow; ++y)
    {
        const bool inTopEnd = y - top.pixel < topEnd.rows;
        const bool inBottomEnd = y >= bottomStart;
        if (! inTopEnd && ! inBottomEnd && endColumn - firstColumn == width)
        {
            sides.blendOver (target.getPixelPointer (firstColumn, y));
            continue;
        }
        // In an end's rows a shape covers what that end covers; where both ends share rows, see above.
        // A pixel takes the shapes in order, so each shape can go over the columns it covers in turn.
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (firstColumn, y));
        const int skipped = firstColumn - left.pixel;
        for (const auto k : shown)
        {
            const auto span = topEnd.spans[(size_t) k].getUnionWith (bottomEnd.spans[(size_t) k])
                                  .getIntersectionWith ({ skipped, endColumn - left.pixel }) - skipped;
            const auto colour = colours[(size_t) k];
            const auto* straight = topEnd.row (k, sidesRow) + skipped;
            const auto* fromTop = inTopEnd ? topEnd.row (k, y - top.pixel) + skipped : straight;
            const auto* fromBottom = inBottomEnd ? bottomEnd.row (k, y - bottomStart) + skipped : straight;
            const auto* end = inTopEnd ? fromTop : fromBottom;
            for (int c = span.getStart(); c < span.getEnd(); ++c)
                blendCovered (pixel[c], colour, inTopEnd && inBottomEnd ? fromTop[c] + fromBottom[c] - straight[c] : end[c]);
        }
    }
}

const juce::Image& BufferBars::playheadPicture (int columnPhase)
{
    if (const auto found = playheads.find (columnPhase); found != playheads.end())
        return found->second;

    const auto s = grid.scale;
    const auto fx = (float) columnPhase / (float) phases;
    juce::Image strip (juce::Image::ARGB, (int) std::ceil (fx + 6.0f * s) + 1, picture.getHeight(), true);
    {
        juce::Graphics g (strip);
        g.addTransform (juce::AffineTransform::scale (s).translated (fx, grid.offset.y - (float) origin.y));
        paintPlayhead (g, 3.0f, (float) plot.getY(), (float) plot.getBottom());
    }
    return playheads.emplace (columnPhase, strip).first->second;
}

void BufferBars::addPlayhead (juce::Range<int> columns, float x)
{
    const auto left = snapDown (grid.offset.x + (x - 3.0f) * grid.scale - (float) origin.x, phases);
    const auto& strip = playheadPicture (left.phase);
    const int firstColumn = std::max (columns.getStart(), left.pixel);
    const int endColumn = std::min (columns.getEnd(), left.pixel + strip.getWidth());
    if (firstColumn >= endColumn)
        return;

    const juce::Image::BitmapData source (strip, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < picture.getHeight(); ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (firstColumn, y));
        const auto* from = reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (firstColumn - left.pixel, y));
        for (int column = firstColumn; column < endColumn; ++column)
            (pixel++)->blend (*from++);
    }
}

void BufferBars::draw (juce::Graphics& g) const
{
    if (plot.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (picture, juce::AffineTransform::translation ((float) origin.x - grid.offset.x, (float) origin.y - grid.offset.y)
                                         .scaled (1.0f / grid.scale));
}
} // namespace kelvane
