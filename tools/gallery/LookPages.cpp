// Gallery pages of the look's foundation: the embedded artwork, lettering,
// lamps, lever caps, bar segments, the preset combo and its popup menu, and
// the display frame with dot-matrix text.

#include "GalleryPage.h"

#include "controls/Lamps.h"
#include "controls/LeverCaps.h"
#include "displays/DisplayFrame.h"
#include "displays/DotMatrixText.h"
#include "look/BarComboLookAndFeel.h"
#include "look/BarSegment.h"
#include "look/Palette.h"
#include "look/ResourceLoading.h"
#include "look/VectorIcons.h"

#include <AssetData.h>
#include <FontData.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace kelvane;

// Default pixels per design unit for renderDesign and for the combo snapshots.
constexpr float zoom = 4.0f;

// A picture of width x height design units rendered at `zoom` pixels per unit
// on the panel colour.
template <typename Paint>
juce::Image renderDesign (int width, int height, Paint&& paint, float scale = zoom)
{
    // A 220 by 120 unit design at zoom 4 becomes an 880 by 480 pixel image; the panel fill and the
    // paint callback both work in design units through the scale transform.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (palette::panel);
    g.fillRect (0, 0, width, height);
    paint (g);
    return image;
}

// A single-line caption left-aligned in a 7-unit strip, clipped rather than shortened with an
// ellipsis when too long.
void caption (juce::Graphics& g, const juce::String& text, float x, float y, float w = 120.0f)
{
    // The typeface is built from the embedded font data once per process and reused by every
    // caption.
    static const auto face = juce::Typeface::createSystemTypefaceFor (FontData::GeistMonoRegular_ttf, FontData::GeistMonoRegular_ttfSize);
    g.setColour (palette::textDim);
    g.setFont (juce::Font (face).withHeight (5.0f));
    g.drawText (text, juce::Rectangle<float> (x, y, w, 7.0f), juce::Justification::centredLeft, false);
}

// The texture is scaled to cover the whole area keeping its proportions, so any overflow is
// cropped instead of the grain being stretched.
void drawTextured (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.drawImage (panelTextureImage(), area, juce::RectanglePlacement::fillDestination);
}

// Fills a lettering outline placed into the area the way the panel engraves titles.
void engrave (juce::Graphics& g, const juce::Path& outline, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    auto path = outline;
    // The outline is scaled to fit the area with its proportions kept, placed at the left and
    // centred vertically.
    path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centredLeft));
    const auto bounds = path.getBounds();

    // A faint white copy offset down and right is drawn first, so after the main fill only its
    // sliver along the lower-right edges remains as a highlight.
    g.setColour (juce::Colours::white.withAlpha (0.13f));
    g.fillPath (path, juce::AffineTransform::translation (0.11f, 0.2f));
    // The gradient runs from the top colour at the letters' top to the bottom colour at their
    // bottom, whatever the area's height.
    g.setGradientFill (juce::ColourGradient::vertical (top, bounds.getY(), bottom, bounds.getBottom()));
    g.fillPath (path);

    // The saved state removes the letter clip again when the function returns.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    juce::Path shadow;
    shadow.addRectangle (bounds.expanded (2.0f));
    // The rectangle with the letters shifted down and right, filled with even-odd winding, covers
    // everything except the shifted letters; clipped to the real letters, only their upper-left
    // inner edges darken.
    shadow.addPath (path, juce::AffineTransform::translation (0.18f, 0.28f));
    shadow.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (shadow);
}

const GalleryPage artwork ("artwork", [] (const juce::File& folder)
{
    // Each entry pairs an output name with the embedded data and its size.
    const std::pair<const char*, std::pair<const char*, int>> pictures[] {
        { "lock_natural_amber", { AssetData::lock_natural_amber_png, AssetData::lock_natural_amber_pngSize } },
        { "panel_charcoal_texture", { AssetData::panel_charcoal_texture_png, AssetData::panel_charcoal_texture_pngSize } },
        { "logo_carved_amber", { AssetData::logo_carved_amber_png, AssetData::logo_carved_amber_pngSize } },
        { "carved_gemstones", { AssetData::carved_gemstones_png, AssetData::carved_gemstones_pngSize } },
    };

    for (const auto& [name, resource] : pictures)
    {
        const auto image = imageFromPng (resource.first, (size_t) resource.second);
        // A resource that does not decode stops the gallery run with its name in the message.
        if (! image.isValid())
            throw std::runtime_error (std::string (name) + " does not decode");

        // Transparent pictures are shown over the panel, the way the editor shows them.
        GalleryPage::writePng (renderDesign (image.getWidth() / 4, image.getHeight() / 4, [&] (juce::Graphics& g)
        {
            // The picture is drawn at a quarter of its pixel size on a scale of 1, so a
            // 1024-pixel-wide image gives a 256-pixel-wide file; the width is divided as an
            // integer.
            g.drawImage (image, juce::Rectangle<float> (0, 0, (float) image.getWidth() / 4, (float) image.getHeight() / 4));
        }, 1.0f), folder.getChildFile (juce::String ("artwork_") + name + ".png"));
    }

    // The grain at twice its own size, where tiling or banding would show.
    const auto texture = panelTextureImage();
    // A 320 by 200 pixel piece from 400, 400 is doubled to 640 by 400 without smoothing, so the
    // real grain stays visible.
    GalleryPage::writePng (texture.getClippedImage ({ 400, 400, 320, 200 }).rescaled (640, 400, juce::Graphics::lowResamplingQuality),
                           folder.getChildFile ("artwork_panel_detail.png"));

    GalleryPage::writePng (renderDesign (220, 120, [] (juce::Graphics& g)
    {
        // The top half is the textured panel and the bottom half a light grey, so the banner can
        // be judged on both.
        drawTextured (g, { 0, 0, 220, 60 });
        g.setColour (juce::Colour (0xffc8ccd0));
        g.fillRect (0, 60, 220, 60);
        // Banner units straight onto the page, with the amber picture laid
        // over the accent shape where the logo puts it.
        const auto amber = imageFromPng (AssetData::logo_carved_amber_png, AssetData::logo_carved_amber_pngSize);
        // If the banner SVG does not load, nothing but the grounds and the caption is drawn.
        if (auto banner = drawableFromSvg (AssetData::Logo_banner_svg, AssetData::Logo_banner_svgSize))
        {
            for (const float top : { 6.0f, 66.0f })
            {
                banner->draw (g, 1.0f, juce::AffineTransform::translation (10.0f, top));
                // The gem's rectangle is given relative to the banner's own origin, so adding the
                // 10-unit and `top` offsets keeps it over the same spot in both copies.
                g.drawImage (amber, { 10.0f + 34.978241f, top + 6.557507f, 21.392616f, 22.422955f });
            }
        }
        caption (g, "Logo_banner.svg with the amber gem, on the panel and on a light ground", 10, 48, 200);
    }), folder.getChildFile ("artwork_banner.png"));
});

const GalleryPage vectors ("vectors", [] (const juce::File& folder)
{
    GalleryPage::writePng (renderDesign (150, 110, [] (juce::Graphics& g)
    {
        drawTextured (g, { 0, 0, 150, 110 });
        // At least four letterings must exist, since indices 0 to 3 are read.
        const auto& letterings = vectorLetterings();
        engrave (g, letterings[0], { 10, 8, 60, 11 }, juce::Colour (0xff737b80), juce::Colour (0xff586167));
        engrave (g, letterings[1], { 10, 26, 60, 11 }, juce::Colour (0xffcf933b), juce::Colour (0xffa97222));
        engrave (g, letterings[2], { 10, 44, 60, 11 }, juce::Colour (0xff737b80), juce::Colour (0xff586167));
        engrave (g, letterings[3], { 10, 64, 100, 12 }, juce::Colour (0xff858d91), juce::Colour (0xff6b7176));

        // Only the segment at x 10 gets a rounded left end and only the one at x 70 a rounded
        // right end, so the three segments read as one bar; the icon is fitted into a 14 by 10 box
        // inside its segment.
        const auto icon = [&] (const char* data, int size, float x, bool down)
        {
            drawBarSegment (g, { x, 84, 30, 20 }, 4.8f, x < 20, x > 60, down);
            auto path = iconPathFromSvg (data, (size_t) size);
            path.applyTransform (path.getTransformToScaleToFit ({ x + 8, 89, 14, 10 }, true));
            g.setColour (down ? palette::accent : palette::textMuted);
            g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };
        icon (AssetData::undo_arrow_svg, AssetData::undo_arrow_svgSize, 10, false);
        icon (AssetData::Save_svg, AssetData::Save_svgSize, 40, false);
        // The third icon is drawn pressed, in the accent colour.
        icon (AssetData::undo_arrow_svg, AssetData::undo_arrow_svgSize, 70, true);
    }), folder.getChildFile ("vectors_letterings_icons.png"));

    GalleryPage::writePng (renderDesign (130, 40, [] (juce::Graphics& g)
    {
        // The plain and darkened thumbs are drawn stretched into identical wells side by side, so
        // only the darkening differs.
        const auto plain = drawableFromSvg (AssetData::switch_thumb_svg, AssetData::switch_thumb_svgSize);
        const auto dark = darkenedSwitchDrawable (AssetData::switch_thumb_svg, AssetData::switch_thumb_svgSize);
        g.setColour (palette::well);
        g.fillRoundedRectangle ({ 6, 8, 56.16f, 18 }, 9.0f);
        g.fillRoundedRectangle ({ 68, 8, 56.16f, 18 }, 9.0f);
        plain->drawWithin (g, { 6, 8, 56.16f, 18 }, juce::RectanglePlacement::stretchToFit, 1.0f);
        dark->drawWithin (g, { 68, 8, 56.16f, 18 }, juce::RectanglePlacement::stretchToFit, 1.0f);
        caption (g, "switch_thumb.svg", 6, 30);
        caption (g, "darkened", 68, 30);
    }), folder.getChildFile ("vectors_switch_thumb.png"));
});

const GalleryPage caps ("caps", [] (const juce::File& folder)
{
    // The caps as generated, at their own pixel size.
    GalleryPage::writePng (makeHorizontalLeverCap(), folder.getChildFile ("caps_horizontal.png"));
    GalleryPage::writePng (makeVerticalLeverCap(), folder.getChildFile ("caps_vertical.png"));

    // At the size the controls draw them.
    GalleryPage::writePng (renderDesign (60, 40, [] (juce::Graphics& g)
    {
        // At the drawn size of 20.2 by 11.4 units, the vertical cap being the same box turned on
        // its side, rendered at 8 pixels per unit.
        g.drawImage (makeHorizontalLeverCap(), { 8, 13, 20.2f, 11.4f });
        g.drawImage (makeVerticalLeverCap(), { 40, 6, 11.4f, 20.2f });
    }, 8.0f), folder.getChildFile ("caps_in_use.png"));
});

const GalleryPage lamps ("lamps", [] (const juce::File& folder)
{
    GalleryPage::writePng (renderDesign (140, 60, [] (juce::Graphics& g)
    {
        const juce::Colour amber (0xffffad36);
        const float levels[] { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
        // Five columns 26 units apart start at x 14, so at 14, 40, 66, 92 and 118, each column one
        // level from 0 to 1.
        for (int i = 0; i < 5; ++i)
        {
            const auto x = 14.0f + 26.0f * (float) i;
            drawGemLamp (g, { x, 10 }, 2.0f, levels[i], false, amber);
            drawGemLamp (g, { x, 24 }, 2.0f, levels[i], true, amber);
            drawLedLamp (g, { x, 42 }, levels[i], amber);
            // The caption box starts 5 units left of the lamp and is 20 wide; the level is printed
            // with two decimals, for example "0.25".
            caption (g, juce::String (levels[i], 2), x - 5, 52, 20);
        }
    }, 6.0f), folder.getChildFile ("lamps.png"));
});

const GalleryPage bar ("bar", [] (const juce::File& folder)
{
    GalleryPage::writePng (renderDesign (200, 74, [] (juce::Graphics& g)
    {
        const struct { bool left, right, active; const char* name; } segments[] {
            { false, false, false, "square" }, { true, false, false, "left end" },
            { false, true, false, "right end" }, { true, true, false, "pill" },
            { false, false, true, "active" }, { true, true, true, "active pill" },
        };
        // Six segments 32 units apart from x 8 end at 168 + 28 = 196, inside the 200-unit page.
        for (int i = 0; i < 6; ++i)
        {
            const auto x = 8.0f + 32.0f * (float) (i % 6);
            drawBarSegment (g, { x, 8, 28, 27 }, 4.8f, segments[i].left, segments[i].right, segments[i].active);
            caption (g, segments[i].name, x, 37, 30);
        }

        // A joined bar: combo cap, field, icon segments and the chip.
        drawBarSegment (g, { 8, 50, 38, 20 }, 4.8f, true, false, false);
        g.setColour (palette::well);
        g.fillRect (46.0f, 50.0f, 90.0f, 20.0f);
        drawBarSegment (g, { 136, 50, 28, 20 }, 4.8f, false, false, false);
        drawBarSegment (g, { 164, 50, 28, 20 }, 4.8f, false, true, true);
    }), folder.getChildFile ("bar_segments.png"));
});

const GalleryPage combo ("combo", [] (const juce::File& folder)
{
    BarComboLookAndFeel look;

    juce::ComboBox box;
    // The look is attached only for the two snapshots and detached afterwards; the menu below
    // calls it directly.
    box.setLookAndFeel (&look);
    box.setSize (190, 27);
    box.addItem ("Init", 1);
    box.addItem ("Tape Shimmer Long Wide Stereo Echo", 2);
    // The first snapshot shows the nothing-selected text; selecting the long item without
    // notification then shows how an overlong name fits.
    box.setTextWhenNothingSelected ("No preset");
    GalleryPage::writePng (box.createComponentSnapshot (box.getLocalBounds(), true, zoom), folder.getChildFile ("combo_nothing_selected.png"));
    box.setSelectedId (2, juce::dontSendNotification);
    GalleryPage::writePng (box.createComponentSnapshot (box.getLocalBounds(), true, zoom), folder.getChildFile ("combo_selected.png"));
    box.setLookAndFeel (nullptr);

    // Each flag is passed straight to drawPopupMenuItem, covering a separator, a disabled row, a
    // highlighted row, a ticked row, a submenu arrow and a shortcut.
    const struct { const char* text; const char* shortcut; bool separator, active, highlighted, ticked, subMenu; } items[] {
        { "Init", "", false, true, false, false, false },
        { "Tape Shimmer", "", false, true, false, true, false },
        { "Frozen Hall", "", false, true, true, false, false },
        { "", "", true, true, false, false, false },
        { "Factory", "", false, true, false, false, true },
        { "Dusty Ping Pong", "Ctrl+D", false, true, false, false, false },
        { "Unavailable preset", "", false, false, false, false, false },
        { "A very long preset name that does not fit in the menu", "", false, true, false, false, false },
    };

    // Starting at 6 leaves 3 units above the first item and 3 below the last, matching the first
    // row's y of 3 below.
    int width = 0, height = 6;
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        // 23 is the standard item height handed to the look, which returns each item's ideal size;
        // the widest width and the sum of heights size the picture.
        look.getIdealPopupMenuItemSize (item.text, item.separator, 23, w, h);
        width = juce::jmax (width, w);
        height += h;
    }

    GalleryPage::writePng (renderDesign (width, height, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuBackground (g, width, height);
        int y = 3;
        for (const auto& item : items)
        {
            int w = 0, h = 0;
            // The sizes are asked for again while painting so each row gets exactly the height it
            // was measured with.
            look.getIdealPopupMenuItemSize (item.text, item.separator, 23, w, h);
            look.drawPopupMenuItem (g, { 0, y, width, h }, item.separator, item.active, item.highlighted, item.ticked,
                                    item.subMenu, item.text, item.shortcut, nullptr, nullptr);
            y += h;
        }
    }), folder.getChildFile ("combo_popup_menu.png"));
});

const GalleryPage displays ("displays", [] (const juce::File& folder)
{
    GalleryPage::writePng (renderDesign (250, 80, [] (juce::Graphics& g)
    {
        // A 228 by 60 screen at 10, 10; the waveform draws inside it inset by 4 units.
        const juce::Rectangle<float> screen (10, 10, 228, 60);
        drawDisplayBackground (g, screen, 5.0f);

        const juce::Rectangle<float> content = screen.reduced (4.0f);
        g.setColour (palette::accent.withAlpha (0.55f));
        // 110 bars 1.9 units apart, starting 8 units into the content, end near 230 units, short
        // of its right edge at 234.
        for (int i = 0; i < 110; ++i)
        {
            const float x = content.getX() + 8.0f + 1.9f * (float) i;
            // The half-height is 14 times the rectified sine of i times 0.21, decaying with
            // exp(-0.012 i): 0 at i 0, and by i 109 the envelope is down to about 0.27 of its
            // start.
            const float a = 14.0f * std::abs (std::sin ((float) i * 0.21f)) * std::exp (-(float) i * 0.012f);
            g.fillRect (x, content.getCentreY() - a, 1.1f, 2.0f * a);
        }

        // The readouts sit at the screen's four corners, the right-hand ones starting 49 units in
        // from its right edge.
        drawDotMatrixText (g, "LOCKED", { screen.getRight() - 49, screen.getY() + 5, 40, 12 }, palette::accent, true, true, 0.75f);
        drawDotMatrixText (g, "1/8 D", { screen.getX() + 9, screen.getBottom() - 19, 46, 14 }, palette::accent, true, false, 0.75f);
        drawDotMatrixText (g, "LIVE", { screen.getX() + 9, screen.getY() + 5, 40, 12 }, palette::signalGreen, true, false, 0.75f);
        drawDotMatrixText (g, "120", { screen.getRight() - 49, screen.getBottom() - 19, 40, 14 }, palette::textDim, false, true, 0.75f);

        // Glass, inner shadow and border are drawn after the contents, so they lie over the
        // waveform and the text.
        drawDisplayGlass (g, screen, 5.0f);
        drawDisplayInnerShadow (g, screen, 5.0f, 1.0f);
        drawDisplayBorder (g, screen, 5.0f, juce::Colour (0xff8b999f));
    }), folder.getChildFile ("display_frame.png"));

    GalleryPage::writePng (renderDesign (200, 40, [] (juce::Graphics& g)
    {
        g.setColour (palette::well);
        g.fillRect (0, 0, 200, 40);
        // Both lines use a 1.5 setting, larger than the 0.75 in the frame above, so the individual
        // dots of each character are visible.
        drawDotMatrixText (g, "0123456789 /", { 6, 4, 190, 12 }, palette::textPrimary, false, false, 1.5f);
        drawDotMatrixText (g, "CDEIKLOTV lower?", { 6, 22, 190, 12 }, palette::accent, true, false, 1.5f);
    }), folder.getChildFile ("display_dot_matrix_font.png"));
});
} // namespace
