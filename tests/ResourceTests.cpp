// The embedded resource tables, the pictures and drawings in them, and the
// artwork generator that made the pictures.

#include "look/ResourceLoading.h"

#include <AssetData.h>
#include <FontData.h>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// One row of an expected resource table: the identifier and original file name the generated list
// must report at this position, plus the embedded bytes and their length.
struct TableEntry
{
    const char* identifier;
    const char* file;
    const char* data;
    // Byte count without the terminating zero that follows the data.
    int size;
};

// Order must match AssetData::namedResourceList index for index. The later tests also pick entries
// by position: 0 to 3 are the SVG drawings and 4 to 7 the PNG pictures, so reordering rows breaks
// them.
const TableEntry assets[] {
    { "undo_arrow_svg", "undo_arrow.svg", AssetData::undo_arrow_svg, AssetData::undo_arrow_svgSize },
    { "Save_svg", "Save.svg", AssetData::Save_svg, AssetData::Save_svgSize },
    { "Logo_banner_svg", "Logo_banner.svg", AssetData::Logo_banner_svg, AssetData::Logo_banner_svgSize },
    { "switch_thumb_svg", "switch_thumb.svg", AssetData::switch_thumb_svg, AssetData::switch_thumb_svgSize },
    { "lock_natural_amber_png", "lock_natural_amber.png", AssetData::lock_natural_amber_png, AssetData::lock_natural_amber_pngSize },
    { "panel_charcoal_texture_png", "panel_charcoal_texture.png", AssetData::panel_charcoal_texture_png, AssetData::panel_charcoal_texture_pngSize },
    { "logo_carved_amber_png", "logo_carved_amber.png", AssetData::logo_carved_amber_png, AssetData::logo_carved_amber_pngSize },
    { "carved_gemstones_png", "carved_gemstones.png", AssetData::carved_gemstones_png, AssetData::carved_gemstones_pngSize },
};

const TableEntry fonts[] {
    { "GeistMonoRegular_ttf", "GeistMono-Regular.ttf", FontData::GeistMonoRegular_ttf, FontData::GeistMonoRegular_ttfSize },
    { "GeistMonoMedium_ttf", "GeistMono-Medium.ttf", FontData::GeistMonoMedium_ttf, FontData::GeistMonoMedium_ttfSize },
    { "LICENSE_txt", "LICENSE.txt", FontData::LICENSE_txt, FontData::LICENSE_txtSize },
};

// KELVANE_SOURCE_DIR must expand to the source tree's root path. The on-disk copies of the
// resources are read from its "resources" and ".cache/fonts" folders.
const juce::File sourceDir (KELVANE_SOURCE_DIR);

// Copies exactly size bytes, leaving out the terminator, so the block compares equal to the file
// as loaded from disk.
juce::MemoryBlock bytesOf (const TableEntry& entry)
{
    return { entry.data, (size_t) entry.size };
}

// N comes from the expected array. The generated identifier and file-name arrays must hold at
// least N entries, which is why callers assert the list size first.
template <size_t N>
void expectTable (const TableEntry (&entries)[N], const char* const* identifiers, const char* const* files,
                  const juce::File& folder)
{
    for (size_t i = 0; i < N; ++i)
    {
        SCOPED_TRACE (entries[i].file);
        EXPECT_STREQ (identifiers[i], entries[i].identifier);
        EXPECT_STREQ (files[i], entries[i].file);

        // The byte after the resource is a terminating zero that the size leaves out.
        EXPECT_EQ (entries[i].data[entries[i].size], 0);

        juce::MemoryBlock onDisk;
        // A fatal assertion here returns from this helper only, so the calling test goes on to
        // check the next table.
        ASSERT_TRUE (folder.getChildFile (entries[i].file).loadFileAsData (onDisk));
        // A mismatch means the embedded copy and the file on disk hold different bytes.
        EXPECT_EQ (onDisk, bytesOf (entries[i]));
    }
}
} // namespace

TEST (ResourceTables, ListResourcesInOrderWithTheirExactBytesAndATerminatingZero)
{
    // Checked before expectTable, which indexes the generated arrays up to N - 1 without bounds
    // checks.
    ASSERT_EQ (AssetData::namedResourceListSize, 8);
    expectTable (assets, AssetData::namedResourceList, AssetData::originalFilenames, sourceDir.getChildFile ("resources"));

    ASSERT_EQ (FontData::namedResourceListSize, 3);
    expectTable (fonts, FontData::namedResourceList, FontData::originalFilenames, sourceDir.getChildFile (".cache/fonts"));
}

TEST (ResourceTables, TextResourcesReadAsZeroTerminatedText)
{
    // strlen equal to the size shows the SVG text holds no zero byte before its end, so it can be
    // read as a C string.
    EXPECT_EQ (std::strlen (AssetData::Logo_banner_svg), (size_t) AssetData::Logo_banner_svgSize);
    EXPECT_TRUE (juce::String (FontData::LICENSE_txt).contains ("SIL OPEN FONT LICENSE"));
}

TEST (ResourceTables, FontsAreGeistMonoRegularAndMedium)
{
    // createSystemTypefaceFor builds a typeface from the in-memory font file and gives null if the
    // data can't be read as a font.
    const auto regular = juce::Typeface::createSystemTypefaceFor (FontData::GeistMonoRegular_ttf, FontData::GeistMonoRegular_ttfSize);
    const auto medium = juce::Typeface::createSystemTypefaceFor (FontData::GeistMonoMedium_ttf, FontData::GeistMonoMedium_ttfSize);
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (medium, nullptr);
    EXPECT_EQ (regular->getName(), "Geist Mono");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (medium->getName(), "Geist Mono");
    EXPECT_EQ (medium->getStyle(), "Medium");
}

TEST (ResourcePictures, HaveTheirPixelSizesAndKinds)
{
    // The entries are referenced by table index 4 to 7. Only the lock and the carved logo carry
    // transparency.
    const struct { const TableEntry& entry; int width, height; bool transparent; } pictures[] {
        { assets[4], 1254, 1254, true },
        { assets[5], 1289, 1220, false },
        { assets[6], 1225, 1284, true },
        { assets[7], 2172, 724, false },
    };

    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.entry.file);
        const auto image = kelvane::imageFromPng (picture.entry.data, (size_t) picture.entry.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        // The colour-type byte read next sits at offset 25: an 8-byte signature, a 4-byte chunk
        // length, "IHDR", then 4-byte width, 4-byte height and a 1-byte bit depth.
        EXPECT_EQ (image.getHeight(), picture.height);

        // PNG colour type: 6 is RGBA, 2 is RGB.
        EXPECT_EQ ((int) (juce::uint8) picture.entry.data[25], picture.transparent ? 6 : 2);
        // The corners must be clear and a point inside must be opaque. For the 1254 by 1254 lock
        // that point is (627, 418).
        if (picture.transparent)
        {
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (picture.width - 1, picture.height - 1).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (picture.width / 2, picture.height / 3).getAlpha(), 255);
        }
    }
}

TEST (ResourcePictures, GemAtlasHasTheAmberGemOnBlackInItsLeftTile)
{
    const auto atlas = kelvane::imageFromPng (assets[7].data, (size_t) assets[7].size);
    // 2172 / 3 = 724, equal to the height, so the atlas is three square tiles side by side.
    const int tile = atlas.getWidth() / 3;
    EXPECT_EQ (atlas.getPixelAt (2, 2), juce::Colours::black);
    // Bottom of the middle tile: (724 + 362, 724 - 3) = (1086, 721).
    EXPECT_EQ (atlas.getPixelAt (tile + tile / 2, atlas.getHeight() - 3), juce::Colours::black);

    for (int i = 0; i < 3; ++i)
    {
        // Tile centres are sampled at x = 362, 1086 and 1810, a third of the way down (y = 241).
        const auto centre = atlas.getPixelAt (i * tile + tile / 2, atlas.getHeight() / 3);
        // Amber is taken as red above green above blue. Only tile 0 may pass.
        const bool amber = centre.getRed() > centre.getGreen() && centre.getGreen() > centre.getBlue();
        EXPECT_EQ (amber, i == 0) << "tile " << i;
    }
}

TEST (ResourcePictures, PanelTextureIsDecodedOnceThroughTheImageCache)
{
    const auto first = kelvane::panelTextureImage();
    const auto second = kelvane::panelTextureImage();
    ASSERT_TRUE (first.isValid());
    // juce::Image's == compares the shared pixel data, not the pixels, so it holds only if both
    // calls hand back one decoded image.
    EXPECT_TRUE (first == second);
}

TEST (ResourcePictures, GeneratorReproducesThemByteForByte)
{
    // The temporary file's unique path is used as the output folder name for the generator.
    const juce::TemporaryFile folder;
    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray { KELVANE_ARTWORK_PATH, "--out", folder.getFile().getFullPathName() }));
    // Output is drained and discarded.
    generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (120000)); // the pipe can close before the files are written
    ASSERT_EQ (generator.getExitCode(), 0u);

    // Indices 4 to 7 are the four PNG pictures.
    for (size_t i = 4; i < 8; ++i)
    {
        juce::MemoryBlock generated;
        ASSERT_TRUE (folder.getFile().getChildFile (assets[i].file).loadFileAsData (generated)) << assets[i].file;
        EXPECT_TRUE (generated == bytesOf (assets[i])) << assets[i].file << " differs from what the generator paints";
    }
    // The folder holds the generated pictures, so it is removed recursively.
    folder.getFile().deleteRecursively();
}

TEST (ResourceDrawings, KeepTheirViewBoxesAndParse)
{
    // The switch thumb's viewBox does not start at the origin, unlike the other three.
    const struct { const TableEntry& entry; const char* viewBox; } drawings[] {
        { assets[0], "0 0 16 11" }, { assets[1], "0 0 16 11" }, { assets[2], "0 0 200 38" }, { assets[3], "19 0.8 46.8 15" },
    };

    for (const auto& drawing : drawings)
    {
        SCOPED_TRACE (drawing.entry.file);
        // The root element is the svg tag, so its viewBox attribute is read straight off it.
        const auto xml = juce::XmlDocument::parse (kelvane::svgText (drawing.entry.data, (size_t) drawing.entry.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), drawing.viewBox);
        EXPECT_NE (kelvane::drawableFromSvg (drawing.entry.data, (size_t) drawing.entry.size), nullptr);
    }
}

TEST (ResourceDrawings, BannerHoldsTheEmblemTheVersionAndTheWordMark)
{
    const auto banner = juce::XmlDocument::parse (kelvane::svgText (assets[2].data, (size_t) assets[2].size));
    ASSERT_NE (banner, nullptr);

    // Only direct path children of the root are visited. The order of the tests below matters: a
    // low, short st1 mark left of x 30 counts as a version mark before the emblem test can claim
    // it, and st1 paths meeting none of the rules are ignored.
    int accents = 0, emblemLetters = 0, versionMarks = 0, rightLettering = 0;
    juce::Rectangle<float> accentBounds;
    for (auto* path : banner->getChildWithTagNameIterator ("path"))
    {
        // Bounds are in viewBox units, 0 to 200 across and 0 to 38 down.
        const auto outline = juce::Drawable::parseSVGPath (path->getStringAttribute ("d")).getBounds();
        const auto cls = path->getStringAttribute ("class");
        if (cls == "st2")
        {
            ++accents;
            // The last st2 path wins. With exactly one expected, it is the accent.
            accentBounds = outline;
        }
        else if (cls == "st1" && outline.getX() < 30 && outline.getY() > 28)
            ++versionMarks;
        else if (cls == "st1" && outline.getX() < 80 && outline.getHeight() > 5)
            ++emblemLetters;
        else if (cls == "st1" && outline.getX() >= 80)
            ++rightLettering;
    }

    EXPECT_EQ (accents, 1);
    EXPECT_GE (emblemLetters, 6);
    EXPECT_GE (versionMarks, 1);
    EXPECT_GE (rightLettering, 3);

    // The gem picture is drawn where the accent sits.
    EXPECT_NEAR (accentBounds.getX(), 34.98, 0.05);
    EXPECT_NEAR (accentBounds.getY(), 6.56, 0.05);
    EXPECT_NEAR (accentBounds.getWidth(), 21.39, 0.05);
    EXPECT_NEAR (accentBounds.getHeight(), 22.42, 0.05);
}

TEST (ResourceDrawings, SwitchThumbBoundsAreFixedToItsViewBox)
{
    // The expected bounds equal the viewBox exactly (19, 0.8, 46.8, 15), so the drawable's bounds
    // come from the viewBox rather than from the extent of its paths.
    const auto thumb = kelvane::drawableFromSvg (assets[3].data, (size_t) assets[3].size);
    ASSERT_NE (thumb, nullptr);
    const auto bounds = thumb->getDrawableBounds();
    EXPECT_NEAR (bounds.getX(), 19.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getY(), 0.8f, 1.0e-3f);
    EXPECT_NEAR (bounds.getWidth(), 46.8f, 1.0e-3f);
    EXPECT_NEAR (bounds.getHeight(), 15.0f, 1.0e-3f);
}

TEST (ResourceLoading, BrokenResourcesGiveNothing)
{
    const char garbage[] = "not a drawing <svg";
    // sizeof - 1 drops the literal's terminating zero. Both loaders must report failure, a null
    // drawable and an invalid image, rather than partial results.
    EXPECT_EQ (kelvane::drawableFromSvg (garbage, sizeof (garbage) - 1), nullptr);
    EXPECT_FALSE (kelvane::imageFromPng (garbage, sizeof (garbage) - 1).isValid());
}
