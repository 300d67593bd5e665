/*
 * Draws short status text in a fixed 5 x 7 dot font. Each character code below 128 gets a path of
 * its lit cells and two grown copies of those cells for the glow, all built once into a shared
 * table. drawDotMatrixText looks up each character and places its three paths at the running
 * advance with one scale-and-translate transform. It merges them, then fills the glow first and
 * the cells last, inside a clip a little larger than the area. dotMatrixWidth uses the same
 * advances, so right alignment matches what is drawn.
 */
#include "displays/DotMatrixText.h"

#include <array>
#include <cmath>

namespace kelvane
{
namespace
{
    using GlyphRows = std::array<juce::uint8, 7>;

    // Returned for every code the switch does not list; the drawing code also maps codes of 128
    // and up to '?', which lands here.
    constexpr GlyphRows questionMark { 0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04 };

    // Each of the seven rows is one byte whose low five bits are the columns, bit 4 being the
    // leftmost, as glyphPath reads them.
    GlyphRows rowsFor (int code)
    {
        switch (code)
        {
            case ' ': return { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
            case '/': return { 0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10 };
            case '0': return { 0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e };
            case '1': return { 0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e };
            case '2': return { 0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f };
            case '3': return { 0x1e, 0x01, 0x01, 0x0e, 0x01, 0x01, 0x1e };
            case '4': return { 0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02 };
            case '5': return { 0x1f, 0x10, 0x10, 0x1e, 0x01, 0x01, 0x1e };
            case '6': return { 0x0e, 0x10, 0x10, 0x1e, 0x11, 0x11, 0x0e };
            case '7': return { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 };
            case '8': return { 0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e };
            case '9': return { 0x0e, 0x11, 0x11, 0x0f, 0x01, 0x01, 0x0e };
            case 'C': return { 0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e };
            case 'D': return { 0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e };
            case 'E': return { 0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f };
            case 'I': return { 0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e };
            case 'K': return { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 };
            case 'L': return { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f };
            case 'O': return { 0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e };
            case 'T': return { 0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 };
            case 'V': return { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04 };
            default:  return questionMark;
        }
    }

    // The lit cells, each grown by `grow` on every side (its outline then
    // follows the outer edge of a stroke of twice that thickness).
    juce::Path glyphPath (const GlyphRows& rows, float grow = 0.0f)
    {
        juce::Path glyph;
        // Each lit cell is 0.86 square, set 0.07 in from its unit square, so neighbouring cells
        // keep a 0.14 gap. Growing by g moves every edge out by g and raises the corner radius by
        // g, which matches the rounded outline of a stroke 2g thick.
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if ((rows[(size_t) r] >> (4 - c)) & 1)
                    glyph.addRoundedRectangle ((float) c + 0.07f - grow, (float) r + 0.07f - grow, 0.86f + 2.0f * grow,
                                               0.86f + 2.0f * grow, 0.12f + grow);
        return glyph;
    }

    // The glow around lit text is the area of two strokes of its cells, 1.5
    // and 0.55 glyph units thick. The area of a stroke around a rounded cell
    // is the cell grown by half the thickness, its inner edge lying under the
    // cell, so the glow is kept as grown cells: stroking at every paint
    // was the dearest step of the buffer display, which repaints every frame.
    constexpr float wideGlow = 1.5f;
    constexpr float narrowGlow = 0.55f;

    struct Glyph
    {
        juce::Path cells, wide, narrow;
    };

    // The table is built on first use and kept for the process. Each entry's wide copy is grown by
    // 0.75 and its narrow copy by 0.275, half of each glow thickness.
    const std::array<Glyph, 128>& glyphTable()
    {
        static const auto table = []
        {
            std::array<Glyph, 128> glyphs;
            for (int code = 0; code < 128; ++code)
            {
                auto& glyph = glyphs[(size_t) code];
                glyph.cells = glyphPath (rowsFor (code));
                glyph.wide = glyphPath (rowsFor (code), wideGlow * 0.5f);
                glyph.narrow = glyphPath (rowsFor (code), narrowGlow * 0.5f);
            }
            return glyphs;
        }();
        return table;
    }

    // A glyph is five columns plus one column of gap, and a space takes four. The width and the
    // drawing loop share these advances, so they agree.
    int advanceFor (juce::juce_wchar c)
    {
        return c == ' ' ? 4 : 6;
    }

    float roundToPixel (float v)
    {
        return std::nearbyint (v);
    }
} // namespace

int dotMatrixWidth (const juce::String& text)
{
    // Starts at -1 so the gap after the last character is not counted: "10" gives -1 + 6 + 6 = 11,
    // the 5 + 1 + 5 columns it covers. An empty string gives -1, which jmax lifts to 0.
    int width = -1;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        width += advanceFor (p.getAndAdvance());
    return juce::jmax (0, width);
}

void drawDotMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                        juce::Colour colour, bool glow, bool alignRight, float scale, const PixelGrid& grid)
{
    const auto& glyphs = glyphTable();
    const int n = dotMatrixWidth (text);
    // Nothing is drawn for empty text or a non-positive scale. Text of spaces alone still passes
    // and fills empty paths.
    if (n <= 0 || scale <= 0.0f)
        return;

    // Right alignment puts the last column on the area's right edge, n glyph units back from it.
    // The top sits 3.5 units above the centre, half of the seven rows, before the grid snaps the
    // point.
    const auto origin = grid.snap ({ alignRight ? area.getRight() - (float) n * scale : area.getX(), area.getCentreY() - 3.5f * scale });
    const float x0 = origin.x, y0 = origin.y;

    juce::Path path, wide, narrow;
    int advance = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Codes past the table's 128 entries fall back to '?', which rowsFor maps to the question
        // mark.
        const auto& glyph = glyphs[(size_t) ((juce::uint32) c < 128 ? (juce::uint32) c : (juce::uint32) '?')];
        // One transform per character scales glyph units to drawing units and moves the glyph to
        // its advance, so the cached paths are never rebuilt.
        const auto place = juce::AffineTransform::scale (scale).translated (x0 + (float) advance * scale, y0);
        path.addPath (glyph.cells, place);
        if (glow)
        {
            wide.addPath (glyph.wide, place);
            narrow.addPath (glyph.narrow, place);
        }
        advance += advanceFor (c);
    }

    const juce::Graphics::ScopedSaveState state (g);
    // The clip is the area grown by 2 on each side and rounded to whole units. This gives the glow
    // a little room past the area while keeping it off neighbouring parts.
    g.reduceClipRegion ((int) roundToPixel (area.getX() - 2.0f), (int) roundToPixel (area.getY() - 2.0f),
                        (int) roundToPixel (juce::jmax (0.0f, area.getWidth() + 4.0f)),
                        (int) roundToPixel (juce::jmax (0.0f, area.getHeight() + 4.0f)));

    // The wider, fainter glow goes first, then the narrower, stronger one, and the full-colour
    // cells last so they sit on top.
    if (glow)
    {
        g.setColour (colour.withMultipliedAlpha (0.065f));
        g.fillPath (wide);
        g.setColour (colour.withMultipliedAlpha (0.12f));
        g.fillPath (narrow);
    }

    g.setColour (colour);
    g.fillPath (path);
}
} // namespace kelvane
