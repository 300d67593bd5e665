/*
 * Tests the carved logo built from a banner drawing: collecting paths by class, fitting drawing
 * text into a box, placing the lettering by the emblem's right edge, the gem light and its split
 * rendering, the atlas gem used when no amber image is given, and the field blur. The fixture
 * holds solid texture, amber and atlas images and builds a logo from banner text, so each test
 * varies only the drawing or the images. Tests needing the usual layout pass an emblem edge that
 * lands at the same panel position.
 */
#include "ImageHelpers.h"
#include "look/CarvedLogo.h"

#include <gtest/gtest.h>

namespace
{
// A banner drawing with the conventions of the logo: lettering "st1", the
// accent "st2", and shapes right of x = 80 that only the banner itself shows.
juce::String bannerText (float emblemRight, const juce::String& extraPaths = {})
{
    // Each shape is written as a closed four-corner path, with the class attribute passed in
    // whole, so the logo reads it as path data.
    const auto rect = [] (const juce::String& cls, float x0, float y0, float x1, float y1)
    {
        return "<path " + cls + " d=\"M" + juce::String (x0) + "," + juce::String (y0) + "L" + juce::String (x1) + "," + juce::String (y0)
             + " " + juce::String (x1) + "," + juce::String (y1) + " " + juce::String (x0) + "," + juce::String (y1) + "Z\"/>";
    };
    // The small st1 square at 2,2 pins the drawing's top-left corner, and the word mark ends at
    // 190 and 37, so the drawing spans x 2..190 and y 2..37 as panelX assumes.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 38\">"
         + rect ("class=\"st1\"", 2, 9, 12, 27)                      // emblem letter
         + rect ("class=\"st2\"", 35, 6, 56, 29)                     // the accent
         + rect ("class=\"st1\"", 60, 9, emblemRight, 27)            // emblem letter
         + rect ("class=\"st1\"", 3, 31, 9, 35)                      // version marking
         + rect ("class=\"st1\"", 150, 33, 190, 37)                  // the banner's own word mark
         + rect ("class=\"st1\"", 2, 2, 4, 4)                        // fixes the drawing's top
         + extraPaths + "</svg>";
}

// The Graphics is a temporary, so it is gone before the image is returned.
juce::Image solidImage (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    juce::Image image (format, w, h, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

struct LogoFixture : public ::testing::Test
{
    // Passing an empty image instead of the amber one makes the logo take its gem from the atlas.
    // The accent rectangle given here equals st2's bounds in bannerText, 35..56 x 6..29.
    std::unique_ptr<kelvane::CarvedLogo> build (const juce::String& banner, bool withAmber = true)
    {
        const auto xml = juce::XmlDocument::parse (banner);
        return std::make_unique<kelvane::CarvedLogo> (*xml, atlas, texture, juce::Rectangle<float> (0, 0, 495, 457),
                                                      juce::Rectangle<float> (12, 5, 205, 35), withAmber ? amber : juce::Image(),
                                                      juce::Rectangle<float> (35, 6, 21, 23), 3);
    }

    // Panel x of a banner x, for banners whose drawing spans x 2..190 and y 2..37.
    static float panelX (float bannerX) { return 12.0f + (bannerX - 2.0f) * (35.0f / 35.0f); }

    juce::Image texture = solidImage (juce::Image::RGB, 99, 91, juce::Colour (0xff2a2c2e));
    juce::Image amber = solidImage (juce::Image::ARGB, 40, 40, juce::Colour (0xffe9a13b));
    // A black atlas with one square at 5..25 in the colour the atlas-gem test expects to read
    // back.
    juce::Image atlas = []
    {
        auto image = solidImage (juce::Image::RGB, 90, 30, juce::Colours::black);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xffd08a30));
        g.fillRect (5, 5, 20, 20);
        return image;
    }();
};
} // namespace

TEST (ExtractClassPaths, CollectsTheClassAndTreatsUnclassedPathsAsLettering)
{
    // The group holds an st1 path, a path with no class, an st2 path and an st1 rect; the
    // lettering bounds of 0..30 show that the rect at x 60 is not collected.
    const auto banner = juce::XmlDocument::parse (
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 38\"><g>"
        "<path class=\"st1\" d=\"M0,0L10,0 10,10Z\"/><path d=\"M20,0L30,0 30,10Z\"/>"
        "<path class=\"st2\" d=\"M40,0L50,0 50,10Z\"/><rect class=\"st1\" x=\"60\" y=\"0\" width=\"5\" height=\"5\"/></g></svg>");

    std::vector<kelvane::ClassOutline> outlines;
    // Asking for st1 also gathers unclassed paths, and each outline records in document order
    // whether it had a class.
    const auto lettering = kelvane::extractClassPaths (*banner, "st1", &outlines);
    ASSERT_EQ (outlines.size(), 2u);
    EXPECT_FALSE (outlines[0].unclassed);
    EXPECT_TRUE (outlines[1].unclassed);
    EXPECT_EQ (lettering.getBounds(), juce::Rectangle<float> (0, 0, 30, 10));
    EXPECT_EQ (kelvane::extractClassPaths (*banner, "st2").getBounds(), juce::Rectangle<float> (40, 0, 10, 10));
    // A class with no paths gives an empty path.
    EXPECT_TRUE (kelvane::extractClassPaths (*banner, "st3").isEmpty());
}

TEST (PathFromSvgFitted, FitsCentredAndGivesNothingForBadText)
{
    // The 20 x 10 shape keeps its aspect in the 10 x 10 box: scale 0.5 gives 10 x 5, centred at y
    // 10 + (10 - 5) / 2 = 12.5.
    const auto path = kelvane::pathFromSvgFitted ("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0,0L20,0 20,10 0,10Z\"/></svg>", { 10, 10, 10, 10 });
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (10, 12.5f, 10, 5));
    EXPECT_TRUE (kelvane::pathFromSvgFitted ("not svg", { 0, 0, 10, 10 }).isEmpty());
}

TEST_F (LogoFixture, WordsFollowTheEmblemsRightEdge)
{
    // The drawing spans 2..190 x 2..37, so it is placed at scale 1 from x 12.
    const float usualRight = 108.38667f - 12.0f + 2.0f;
    const auto usual = build (bannerText (usualRight));
    const auto wider = build (bannerText (usualRight + 6.0f));

    EXPECT_NEAR (usual->getEmblemRight(), 108.38667f, 1.0e-3f);
    EXPECT_NEAR (usual->getWordShift(), 0.0f, 1.0e-3f);
    // At scale 1, six more banner units of emblem move the words six panel units.
    EXPECT_NEAR (wider->getWordShift(), 6.0f, 1.0e-3f);

    // "By" and the word mark are the right end of the carving, and move with it.
    const auto rightEdge = [] (const kelvane::CarvedLogo& logo) { return logo.getLetteringLayer().originX + logo.getLetteringLayer().width; };
    EXPECT_NEAR (rightEdge (*wider) - rightEdge (*usual), 6.0f, 1.0e-3f);
    // The lettering ends no further right than the placement's right edge, 12 + 205 = 217, plus
    // 1.5.
    EXPECT_LE (rightEdge (*usual), 217.0f + 1.5f + 1.0e-3f);
}

TEST_F (LogoFixture, UnclassedShapesWidenTheEmblemAndBannerWordsAreNotCarved)
{
    const float usualRight = 108.38667f - 12.0f + 2.0f;
    // The unclassed shape at 100..104 reaches past the emblem letter ending at about 96.39, so the
    // emblem now ends at 104 and the words shift by about 7.61.
    const auto logo = build (bannerText (usualRight, "<path d=\"M100,10L104,10 104,26 100,26Z\"/>"));
    EXPECT_NEAR (logo->getWordShift(), 104.0f - usualRight, 1.0e-3f);

    const auto& layer = logo->getLetteringLayer();
    const auto layerPixel = [&] (float panelXPos, float panelYPos)
    {
        // Layer images hold 8 pixels per panel unit, counted from the layer's origin.
        return layer.image.getPixelAt ((int) ((panelXPos - layer.originX) * 8), (int) ((panelYPos - layer.originY) * 8));
    };
    // Panel y is 5 + banner y - 2, the drawing's top 2 sitting at panel y 5. Banner y 18 is the
    // middle of the unclassed shape.
    EXPECT_EQ (layerPixel (panelX (102.0f), 5.0f + 18.0f - 2.0f).getAlpha(), 255) << "the unclassed shape is carved";
    // Banner 175, 35 lies in the word mark at 150..190 x 33..37, right of x 80.
    EXPECT_EQ (layerPixel (panelX (175.0f), 5.0f + 35.0f - 2.0f).getAlpha(), 0) << "the banner's own words are not";
    EXPECT_EQ (layerPixel (panelX (6.0f), 5.0f + 33.0f - 2.0f).getAlpha(), 0) << "nor is the version marking";
}

TEST_F (LogoFixture, GemLightIsClearWhereTheGemIsOpaqueAndFallsBelowIt)
{
    kelvane::CarvedLayer light;
    // The layer reaches 4.5 units beyond the gem on each side: 40 - 4.5 = 35.5 and 20 + 9 = 29.
    kelvane::renderGemLight (light, amber, { 40, 10, 20, 20 });
    ASSERT_TRUE (light.image.isValid());
    EXPECT_FLOAT_EQ (light.originX, 35.5f);
    EXPECT_FLOAT_EQ (light.width, 29.0f);

    const auto at = [&] (float x, float y) { return light.image.getPixelAt ((int) ((x - light.originX) * 8), (int) ((y - light.originY) * 8)); };
    EXPECT_EQ (at (50, 20).getAlpha(), 0);
    EXPECT_EQ (at (45, 14).getAlpha(), 0);
    // y 31.5 is 1.5 units below the gem's bottom at 30 and y 8.5 is 1.5 above its top at 10, so
    // the light is stronger below.
    EXPECT_GT (at (50, 31.5f).getAlpha(), 20) << "shadow just under the gem";
    EXPECT_GT (at (50, 31.5f).getAlpha(), at (50, 8.5f).getAlpha());

    kelvane::CarvedLayer none;
    kelvane::renderGemLight (none, juce::Image(), { 40, 10, 20, 20 });
    EXPECT_FALSE (none.image.isValid());
}

TEST_F (LogoFixture, ParallelGemLightMatchesSerialByteForByte)
{
    kelvane::CarvedLayer serial, parallel;
    // The runs differ only in the last argument, 1 for serial and 3 for parallel; the pixels must
    // match exactly.
    kelvane::renderGemLight (serial, amber, { 40, 10, 20, 20 }, 1);
    kelvane::renderGemLight (parallel, amber, { 40, 10, 20, 20 }, 3);
    ASSERT_TRUE (serial.image.isValid());
    EXPECT_TRUE (testimages::samePixels (serial.image, parallel.image));
}

TEST_F (LogoFixture, WithoutAmberTheGemComesFromTheAtlasWithoutLight)
{
    const float usualRight = 108.38667f - 12.0f + 2.0f;
    const auto withAmber = build (bannerText (usualRight));
    const auto fromAtlas = build (bannerText (usualRight), false);

    EXPECT_TRUE (withAmber->getGemLightLayer().image.isValid());
    EXPECT_FALSE (fromAtlas->getGemLightLayer().image.isValid());

    // The stone fills the accent's bounds (banner 35..56 x 6..29, 4 px per unit
    // from the padded origin 0.7, 0.7) in the atlas's amber.
    const auto stone = fromAtlas->getGemImage().getPixelAt ((int) ((45.5f - 0.7f) * 4), (int) ((17.5f - 0.7f) * 4));
    EXPECT_EQ (stone.getAlpha(), 255);
    EXPECT_NEAR (stone.getRed(), 0xd0, 2);
    EXPECT_TRUE (fromAtlas->getLetteringLayer().image.isValid());
}

TEST_F (LogoFixture, StopsWithoutAtlasOrAccentAndThenDrawsNothing)
{
    // With no atlas the build stops, leaving neither a gem nor lettering.
    atlas = juce::Image();
    const auto noAtlas = build (bannerText (90.0f));
    EXPECT_FALSE (noAtlas->getGemImage().isValid());
    EXPECT_FALSE (noAtlas->getLetteringLayer().image.isValid());

    atlas = solidImage (juce::Image::RGB, 30, 10, juce::Colours::white);
    // This drawing has no st2 path, so there is no gem even with an atlas present.
    const auto noAccent = build ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 38\"><path class=\"st1\" d=\"M0,0L10,0 10,10Z\"/></svg>");
    EXPECT_FALSE (noAccent->getGemImage().isValid());

    auto canvas = solidImage (juce::Image::ARGB, 60, 30, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);
    // A logo that stopped must paint nothing: every pixel stays fully transparent.
    noAccent->draw (g);
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            ASSERT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0);
}

TEST (BlurField, KeepsTheInteriorAndFadesTowardsTheEdges)
{
    const int w = 60, h = 40;
    std::vector<float> flat ((size_t) (w * h), 1.0f), out;
    // A flat field of ones, blurred with sigma 0.6 units.
    kelvane::blurField (out, flat, w, h, 0.6f);

    // Far from the edges the kernel's weights sum to one, so a flat field stays at 1.
    EXPECT_NEAR (out[(size_t) (20 * w + 30)], 1.0f, 1.0e-5f);
    // At the left edge the taps left of the centre fall off; in the corner
    // that happens in both directions.
    const float edge = out[(size_t) (20 * w)];
    EXPECT_GT (edge, 0.5f);
    EXPECT_LT (edge, 0.6f);
    // The corner loses the same share along each axis, so it equals the edge value squared.
    EXPECT_NEAR (out[0], edge * edge, 1.0e-5f);

    // An impulse spreads symmetrically, with sigma 0.6 units = 4.8 pixels.
    std::vector<float> impulse ((size_t) (w * h), 0.0f);
    impulse[(size_t) (20 * w + 30)] = 1.0f;
    kelvane::blurField (out, impulse, w, h, 0.6f);
    EXPECT_FLOAT_EQ (out[(size_t) (20 * w + 25)], out[(size_t) (20 * w + 35)]);
    EXPECT_FLOAT_EQ (out[(size_t) (15 * w + 30)], out[(size_t) (25 * w + 30)]);
    // Sigma is 0.6 * 8 = 4.8 pixels, and 4.8 squared = 64 * 0.36 = 23.04. The centre over the
    // value 5 pixels away is exp(0.5 * 25 / 23.04), about 1.72.
    EXPECT_NEAR (out[(size_t) (20 * w + 30)] / out[(size_t) (20 * w + 25)], std::exp (0.5 * 25.0 / (64 * 0.36)), 1.0e-3);
}
