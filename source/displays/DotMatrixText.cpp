#include "displays/DotMatrixText.h"

#include <array>
#include <cmath>

namespace kelvane
{
namespace
{
    using GlyphRows = std::array<juce::uint8, 7>;

    constexpr GlyphRows questionMark { 0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04 };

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

    juce::Path glyphPath (const GlyphRows& rows)
    {
        juce::Path glyph;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if ((rows[(size_t) r] >> (4 - c)) & 1)
                    glyph.addRoundedRectangle ((float) c + 0.07f, (float) r + 0.07f, 0.86f, 0.86f, 0.12f);
        return glyph;
    }

    const std::array<juce::Path, 128>& glyphTable()
    {
        static const auto table = []
        {
            std::array<juce::Path, 128> paths;
            for (int code = 0; code < 128; ++code)
                paths[(size_t) code] = glyphPath (rowsFor (code));
            return paths;
        }();
        return table;
    }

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
    int width = -1;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        width += advanceFor (p.getAndAdvance());
    return juce::jmax (0, width);
}

void drawDotMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                        juce::Colour colour, bool glow, bool alignRight, float scale)
{
    const auto& glyphs = glyphTable();
    const int n = dotMatrixWidth (text);
    if (n <= 0 || scale <= 0.0f)
        return;

    const float x0 = roundToPixel (alignRight ? area.getRight() - (float) n * scale : area.getX());
    const float y0 = roundToPixel (area.getCentreY() - 3.5f * scale);

    juce::Path path;
    int advance = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto& glyph = glyphs[(size_t) ((juce::uint32) c < 128 ? (juce::uint32) c : (juce::uint32) '?')];
        path.addPath (glyph, juce::AffineTransform::scale (scale).translated (x0 + (float) advance * scale, y0));
        advance += advanceFor (c);
    }

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion ((int) roundToPixel (area.getX() - 2.0f), (int) roundToPixel (area.getY() - 2.0f),
                        (int) roundToPixel (juce::jmax (0.0f, area.getWidth() + 4.0f)),
                        (int) roundToPixel (juce::jmax (0.0f, area.getHeight() + 4.0f)));

    if (glow)
    {
        g.setColour (colour.withMultipliedAlpha (0.065f));
        g.strokePath (path, juce::PathStrokeType (1.5f * scale));
        g.setColour (colour.withMultipliedAlpha (0.12f));
        g.strokePath (path, juce::PathStrokeType (0.55f * scale));
    }

    g.setColour (colour);
    g.fillPath (path);
}
} // namespace kelvane
