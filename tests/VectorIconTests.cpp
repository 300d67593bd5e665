// Letterings, icon outlines and the darkened switch thumb.

#include "look/LetteringSvg.h"
#include "look/VectorIcons.h"

#include <AssetData.h>

#include <gtest/gtest.h>

TEST (VectorLetterings, AreBuiltOnceAndShared)
{
    // Two calls must return the very same object, not equal copies.
    const auto& first = kelvane::vectorLetterings();
    const auto& second = kelvane::vectorLetterings();
    EXPECT_EQ (&first, &second);
}

TEST (VectorLetterings, SitWhereTheirViewBoxPlacesThem)
{
    // The expected glyph counts and the vertical extent of each lettering, in viewBox units.
    const struct { int glyphs; float top, bottom; } letterings[] {
        { 5, 7.9f, 18.5f },     // DELAY
        { 4, 20.6f, 31.3f },    // LOCK
        { 6, 35.2f, 45.9f },    // FILTER
        { 13, 12.8f, 24.7f },   // QUENDRA AUDIO and the trademark sign
    };

    const auto& paths = kelvane::vectorLetterings();
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto bounds = paths[i].getBounds();
        EXPECT_NEAR (bounds.getY(), letterings[i].top, 0.02);
        EXPECT_NEAR (bounds.getBottom(), letterings[i].bottom, 0.02);

        // Each source SVG must use the 200 by 60 viewBox and white fill on every path, and its
        // path count must equal the glyph count.
        const auto svg = juce::XmlDocument::parse (kelvane::lettering::svgTexts[i]);
        ASSERT_NE (svg, nullptr);
        EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 200 60");
        int glyphs = 0;
        for (auto* path : svg->getChildWithTagNameIterator ("path"))
        {
            EXPECT_EQ (path->getStringAttribute ("fill"), "#ffffff");
            ++glyphs;
        }
        EXPECT_EQ (glyphs, letterings[i].glyphs);
    }

    // The fourth lettering must also start at x 106.7 within the same 0.02 tolerance.
    EXPECT_NEAR (paths[3].getBounds().getX(), 106.7, 0.02);
}

TEST (VectorIcons, OutlinesFitTheIconViewBox)
{
    for (const auto& [data, size] : { std::pair { AssetData::undo_arrow_svg, AssetData::undo_arrow_svgSize },
                                      std::pair { AssetData::Save_svg, AssetData::Save_svgSize } })
    {
        const auto outline = kelvane::iconPathFromSvg (data, (size_t) size);
        ASSERT_FALSE (outline.isEmpty());
        // Each outline must lie inside a 16 by 11 box and be wider than 8.
        EXPECT_TRUE (juce::Rectangle<float> (0, 0, 16, 11).contains (outline.getBounds()));
        EXPECT_GT (outline.getBounds().getWidth(), 8.0f);
    }

    // Malformed SVG yields an empty path.
    const char broken[] = "<svg><path d=";
    EXPECT_TRUE (kelvane::iconPathFromSvg (broken, sizeof (broken) - 1).isEmpty());
}

TEST (SwitchDarkening, ReplacesOnlyExactUppercaseStopColours)
{
    // Only the listed uppercase colours directly after "stop-color:" are replaced. Lowercase, a
    // space after the colon, "fill:" and unlisted colours stay as they are, and later declarations
    // are kept. Each colour is replaced once: 141414 becomes 090909 and does not go on to 040404.
    const std::pair<const char*, const char*> cases[] {
        { "stop-color:#FFFFFF", "stop-color:#787878" },
        { "stop-color:#F6F6F6", "stop-color:#747474" },
        { "stop-color:#C8C8C8", "stop-color:#5E5E5E" },
        { "stop-color:#9D9D9D", "stop-color:#4A4A4A" },
        { "stop-color:#777777", "stop-color:#383838" },
        { "stop-color:#575757", "stop-color:#292929" },
        { "stop-color:#3B3B3B", "stop-color:#1C1C1C" },
        { "stop-color:#252525", "stop-color:#111111" },
        { "stop-color:#141414", "stop-color:#090909" },   // not darkened again by the 090909 row
        { "stop-color:#090909", "stop-color:#040404" },
        { "stop-color:#020202", "stop-color:#010101" },
        { "stop-color:#ffffff", "stop-color:#ffffff" },
        { "stop-color: #FFFFFF", "stop-color: #FFFFFF" },
        { "fill:#FFFFFF", "fill:#FFFFFF" },
        { "stop-color:#808080", "stop-color:#808080" },
        { "stop-color:#FFFFFF;stop-opacity:0.3", "stop-color:#787878;stop-opacity:0.3" },
    };

    for (const auto& [before, after] : cases)
        EXPECT_EQ (kelvane::darkenSwitchSvg (before), after) << before;
}

TEST (SwitchDarkening, DarkensTheThumbDrawing)
{
    const juce::String original (AssetData::switch_thumb_svg, (size_t) AssetData::switch_thumb_svgSize);
    const auto darkened = kelvane::darkenSwitchSvg (original);
    EXPECT_NE (darkened, original);
    EXPECT_FALSE (darkened.contains ("stop-color:#FFFFFF"));
    EXPECT_TRUE (darkened.contains ("#17181B"));   // the fill the switch recolours itself

    // The darkened thumb must parse to a drawing 46.8 units wide, and text with no drawing in it
    // gives nullptr.
    const auto thumb = kelvane::darkenedSwitchDrawable (AssetData::switch_thumb_svg, (size_t) AssetData::switch_thumb_svgSize);
    ASSERT_NE (thumb, nullptr);
    EXPECT_NEAR (thumb->getDrawableBounds().getWidth(), 46.8f, 1.0e-3f);

    const char broken[] = "no drawing here";
    EXPECT_EQ (kelvane::darkenedSwitchDrawable (broken, sizeof (broken) - 1), nullptr);
}
