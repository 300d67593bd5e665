// The display frame layers and the dot-matrix lettering.

#include "ImageHelpers.h"

#include "displays/DisplayFrame.h"
#include "displays/DotMatrixText.h"

#include <gtest/gtest.h>

using testimages::inkBounds;
using testimages::paint;
using testimages::samePixels;

namespace
{
// Paints text without glow into a 200 by 40 picture, inside the box from x 10 to 190 and y 5 to
// 35; at the default scale each dot cell is 4 by 4 pixels, so a glyph's 7 rows span 28 pixels.
juce::Image dotText (const juce::String& text, bool alignRight = false, float scale = 4.0f)
{
    return paint (200, 40, [&] (juce::Graphics& g)
    {
        kelvane::drawDotMatrixText (g, text, { 10, 5, 180, 30 }, juce::Colours::white, false, alignRight, scale);
    });
}

// Whether the cell (column, row) of the first glyph drawn at scale 4 from (10, y0) is lit.
bool cellLit (const juce::Image& image, int column, int row)
{
    const int y0 = 20 - 14;   // centre 20 less 3.5 cells of 4 pixels
    // Samples the middle of the 4-pixel cell and calls it lit above half alpha, so the soft edges
    // of neighbouring cells do not count: cell (2, 3) is read at (10 + 8 + 2, 6 + 12 + 2) = (20,
    // 20).
    return image.getPixelAt (10 + 4 * column + 2, y0 + 4 * row + 2).getAlpha() > 128;
}
} // namespace

// Each glyph is 5 cells plus a 1-cell gap, a space takes 4, and the trailing gap is dropped: "1/8
// D" is 4 glyphs (24) plus a space (4), less one, 27; empty text stays 0 rather than -1.
TEST (DotMatrixText, WidthCountsSixPerCharacterAndFourPerSpaceLessOne)
{
    const std::pair<const char*, int> cases[] {
        { "", 0 }, { "LIVE", 23 }, { "1/8 D", 27 }, { " ", 3 }, { "LOCKED", 35 }, { "1/4", 17 },
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ (kelvane::dotMatrixWidth (text), width) << '"' << text << '"';
}

// The slash lights its top-right and bottom-left cells; with the bits read the other way round it
// would turn into a backslash, and the L would have its stem on the right.
TEST (DotMatrixText, GlyphsReadWithTheLeftmostColumnInTheHighBit)
{
    const auto slash = dotText ("/");
    EXPECT_TRUE (cellLit (slash, 4, 0));
    EXPECT_FALSE (cellLit (slash, 0, 0));
    EXPECT_TRUE (cellLit (slash, 0, 6));
    EXPECT_FALSE (cellLit (slash, 4, 6));

    const auto ell = dotText ("L");
    for (int row = 0; row < 7; ++row)
        EXPECT_TRUE (cellLit (ell, 0, row)) << row;
    EXPECT_TRUE (cellLit (ell, 4, 6));
    EXPECT_FALSE (cellLit (ell, 4, 5));
}

// The assert first makes sure the question mark itself draws ink, so a match cannot pass on two
// blank pictures; lower case letters, a period, a tab and a multibyte UTF-8 character all fall
// back to it.
TEST (DotMatrixText, CharactersWithoutAGlyphDrawAsTheQuestionMark)
{
    const auto question = dotText ("?");
    ASSERT_FALSE (inkBounds (question).isEmpty());
    for (const auto* text : { "a", "z", ".", "\t" })
        EXPECT_TRUE (samePixels (dotText (text), question)) << text;
    EXPECT_TRUE (samePixels (dotText (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"))), question));
}

// Spaces advance the pen but draw no cells, so three of them leave the picture blank, just as zero
// scale does.
TEST (DotMatrixText, EmptyTextOrZeroScaleDrawsNothing)
{
    EXPECT_TRUE (inkBounds (dotText ("")).isEmpty());
    EXPECT_TRUE (inkBounds (dotText ("LIVE", false, 0.0f)).isEmpty());
    EXPECT_TRUE (inkBounds (dotText ("   ")).isEmpty());
}

// Right alignment puts the ink's right edge on the box's right edge, 10 + 180 = 190, with the same
// ink width as the left-aligned text, so only the position changes.
TEST (DotMatrixText, AlignsLeftOrRightOnWholePixels)
{
    const auto left = inkBounds (dotText ("LIVE"));
    EXPECT_EQ (left.getX(), 10);

    const auto right = inkBounds (dotText ("LIVE", true));
    EXPECT_EQ (right.getRight(), 190);
    EXPECT_EQ (right.getWidth(), left.getWidth());
}

// At scale 2 in a 60 by 30 picture, the glowing version's ink must reach wider than the plain
// one's.
TEST (DotMatrixText, GlowAddsAHaloAroundTheCells)
{
    const auto draw = [] (bool glow)
    {
        return paint (60, 30, [&] (juce::Graphics& g) { kelvane::drawDotMatrixText (g, "0", { 10, 5, 40, 20 }, juce::Colours::white, glow, false, 2.0f); });
    };
    EXPECT_GT (inkBounds (draw (true)).getWidth(), inkBounds (draw (false)).getWidth());
}

// Depth scales the shadow: at 0 no pixel gets any ink; at 1 the row just inside the screen's top
// edge (y 11) is mostly opaque while the centre stays untouched.
TEST (DisplayFrame, InnerShadowOfDepthZeroDrawsNothing)
{
    const auto image = paint (100, 60, [] (juce::Graphics& g) { kelvane::drawDisplayInnerShadow (g, { 10, 10, 80, 40 }, 5.0f, 0.0f); });
    EXPECT_TRUE (inkBounds (image).isEmpty());

    const auto shadow = paint (100, 60, [] (juce::Graphics& g) { kelvane::drawDisplayInnerShadow (g, { 10, 10, 80, 40 }, 5.0f, 1.0f); });
    EXPECT_GT (shadow.getPixelAt (50, 11).getAlpha(), 150);
    EXPECT_EQ (shadow.getPixelAt (50, 30).getAlpha(), 0);
}

TEST (DisplayFrame, LayersStayInsideTheRoundedScreen)
{
    const juce::Rectangle<float> screen (10, 10, 80, 40);
    const auto frame = paint (100, 60, [&] (juce::Graphics& g)
    {
        kelvane::drawDisplayBackground (g, screen, 5.0f);
        kelvane::drawDisplayGlass (g, screen, 5.0f);
        kelvane::drawDisplayInnerShadow (g, screen, 5.0f, 1.0f);
        kelvane::drawDisplayBorder (g, screen, 5.0f, juce::Colour (0xff8b999f));
    });

    // Only the lower lip's soft highlight reaches just past the screen.
    EXPECT_TRUE (juce::Rectangle<int> (10, 10, 80, 41).contains (inkBounds (frame)));
    // The corner pixel lies outside the 5-pixel corner radius and stays transparent, while the
    // middle of the screen is fully opaque.
    EXPECT_EQ (frame.getPixelAt (10, 10).getAlpha(), 0);    // rounded corner
    EXPECT_EQ (frame.getPixelAt (50, 30).getAlpha(), 255);

    // The border is dark at the top and lit by its edge colour at the bottom.
    EXPECT_LT (frame.getPixelAt (50, 10).getBrightness(), frame.getPixelAt (50, 49).getBrightness());
}
