// Gallery pages of the sculpted renderers: knob frames, shadows, the well
// ring, the time knob and carved lettering.

#include "GalleryPage.h"

#include "look/CarvedLayer.h"
#include "look/CarvedLogo.h"
#include "look/KnobRenderer.h"
#include "look/LogoWordsSvg.h"
#include "look/ResourceLoading.h"
#include "look/SculptedTimeKnob.h"

#include <AssetData.h>

namespace
{
const juce::Colour panelColour { 0xff1b1e20 };

// A knob as the panel shows it: its shadow stretched to 4.5 radii, the frame on top.
void drawKnobWithShadow (juce::Graphics& g, const juce::Image& frame, const juce::Image& shadow,
                         juce::Point<float> centre, float radius)
{
    // The shadow square is 4.5 radii on a side and the frame square 2 × 1.29 = 2.58 radii, both
    // centred on `centre`; with radius 160 that is a 720-pixel shadow under a 412.8-pixel frame.
    // The shadow is drawn first so the frame covers it.
    const float shadowSide = 4.5f * radius;
    g.drawImage (shadow, juce::Rectangle<float> (shadowSide, shadowSide).withCentre (centre));
    const float frameSide = 2.0f * 1.29f * radius;
    g.drawImage (frame, juce::Rectangle<float> (frameSide, frameSide).withCentre (centre));
}

// Returns an opaque sheet of columns × rows square cells, each `cell` pixels, filled with
// panelColour. Callers draw into it afterwards, so six frames at 280 pixels give a 1680 × 280
// sheet.
juce::Image contactSheet (int columns, int rows, int cell)
{
    juce::Image sheet (juce::Image::ARGB, columns * cell, rows * cell, true);
    juce::Graphics (sheet).fillAll (panelColour);
    return sheet;
}

// Bank only needs getSize() and getFrame(int). Taking the radius as getSize() / 2.58 undoes the
// 2.58-radius frame side of drawKnobWithShadow, so each frame is drawn at the bank's own pixel
// size and only the shadow is scaled.
template <typename Bank>
juce::Image knobSheet (const Bank& bank, const juce::Image& shadow, std::initializer_list<int> frames)
{
    const int cell = 280;
    auto sheet = contactSheet ((int) frames.size(), 1, cell);
    juce::Graphics g (sheet);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const float radius = bank.getSize() / (2.0f * 1.29f);
    int column = 0;
    for (int f : frames)
    {
        // Column c is centred at x = 280 × (c + 0.5), so for example 420 for the second frame, and
        // at y = 140, the middle of the single row.
        drawKnobWithShadow (g, bank.getFrame (f), shadow, { cell * (column + 0.5f), cell * 0.5f }, radius);
        g.setColour (juce::Colour (0xff6b7176));
        g.setFont (13.0f);
        // The caption sits in a 20-pixel strip 24 pixels above the cell's bottom edge, under the
        // knob.
        g.drawText ("frame " + juce::String (f), column * cell, cell - 24, cell, 20, juce::Justification::centred);
        ++column;
    }
    return sheet;
}

GalleryPage graphiteFrames ("knob-frames", [] (const juce::File& folder)
{
    const auto bank = kelvane::graphiteFrameBank();
    GalleryPage::writePng (knobSheet (*bank, kelvane::knobShadowImage (false), { 0, 60, 120, 150, 180, 240 }),
                           folder.getChildFile ("knob-frames.png"));
    // Besides the sheet, frame 120 is written alone, unscaled, at the bank's native size.
    GalleryPage::writePng (bank->getFrame (120), folder.getChildFile ("knob-frame-120.png"));
});

GalleryPage shadows ("knob-shadows", [] (const juce::File& folder)
{
    // Two 420-pixel cells. The second image is placed at 438 = 420 + 18, so both shadows keep the
    // same 18-pixel offset inside their own cell.
    auto sheet = contactSheet (2, 1, 420);
    juce::Graphics g (sheet);
    g.drawImageAt (kelvane::knobShadowImage (false), 18, 18);
    g.drawImageAt (kelvane::knobShadowImage (true), 438, 18);
    GalleryPage::writePng (sheet, folder.getChildFile ("knob-shadows.png"));
});

GalleryPage wellRing ("knob-well-ring", [] (const juce::File& folder)
{
    const auto ring = kelvane::makeKnobWellRing (43.8f, 68.0f);
    // The sheet is the ring's width plus a 20-pixel margin on each side, which matches the ring
    // being drawn at (20, 20).
    auto sheet = contactSheet (1, 1, ring.getWidth() + 40);
    juce::Graphics g (sheet);
    const auto centre = sheet.getBounds().toFloat().getCentre();
    g.setColour (juce::Colour (0xff0a0b0c));
    // A dark disc of diameter 8 × 43.8 = 350.4, centred on the sheet, goes under the ring so the
    // ring is seen against a filled well.
    g.fillEllipse (juce::Rectangle<float> (2 * 4 * 43.8f, 2 * 4 * 43.8f).withCentre (centre));
    g.drawImageAt (ring, 20, 20);
    GalleryPage::writePng (sheet, folder.getChildFile ("knob-well-ring.png"));
});

GalleryPage timeKnob ("time-knob", [] (const juce::File& folder)
{
    const auto knob = kelvane::sculptedTimeKnob();
    GalleryPage::writePng (knobSheet (*knob, kelvane::knobShadowImage (true), { 0, 60, 120, 150, 180, 240 }),
                           folder.getChildFile ("time-knob-frames.png"));
    GalleryPage::writePng (knob->getFrame (120), folder.getChildFile ("time-knob-120.png"));
});

// The lettering over the texture it was carved from, 4 pixels per unit.
juce::Image carvedView (const kelvane::CarvedLayer& layer, const juce::Image& texture, juce::Rectangle<float> textureArea,
                        juce::Rectangle<float> view)
{
    constexpr float scale = 4.0f;
    juce::Image image (juce::Image::ARGB, (int) (view.getWidth() * scale), (int) (view.getHeight() * scale), true);
    juce::Graphics g (image);
    // The translation comes first, so a panel point p lands at (p − view origin) × 4. The view's
    // top-left becomes pixel (0, 0); a 206 × 36 view gives an 824 × 144 image.
    g.addTransform (juce::AffineTransform::translation (-view.getX(), -view.getY()).scaled (scale));
    // The texture is drawn into the same panel-unit area the layer was carved from, so the
    // lettering lines up with the grain it was cut out of.
    g.drawImage (texture, textureArea);
    kelvane::drawCarvedLayer (layer, g);
    return image;
}

GalleryPage carving ("carved-lettering", [] (const juce::File& folder)
{
    const auto texture = kelvane::panelTextureImage();
    const juce::Rectangle<float> area (0, 0, 495, 457);
    // The fitted box spans x 20 to 210 and y 20 to 44. The view below, from x 12 to 218 and y 14
    // to 50, leaves 8 units on the left and right and 6 on the top and bottom.
    const auto path = kelvane::pathFromSvgFitted (kelvane::logo_words::wordMarkSvg, { 20.0f, 20.0f, 190.0f, 24.0f });
    const juce::Rectangle<float> view (12, 14, 206, 36);

    kelvane::CarvedLayer plain, bold;
    kelvane::carvePath (plain, path, texture, area, 3, false);
    // The same path and texture are carved twice, differing only in the final flag, so the two
    // rows of the sheet can be compared directly.
    kelvane::carvePath (bold, path, texture, area, 3, true);

    const auto top = carvedView (plain, texture, area, view);
    const auto bottom = carvedView (bold, texture, area, view);
    // The two views are stacked: plain on top and bold directly below it, at an offset of one view
    // height.
    juce::Image sheet (juce::Image::ARGB, top.getWidth(), 2 * top.getHeight(), true);
    juce::Graphics g (sheet);
    g.drawImageAt (top, 0, 0);
    g.drawImageAt (bottom, 0, top.getHeight());
    GalleryPage::writePng (sheet, folder.getChildFile ("carved-lettering.png"));
});
std::unique_ptr<kelvane::CarvedLogo> makeLogo (bool withAmber)
{
    const auto banner = juce::XmlDocument::parse (kelvane::svgText (AssetData::Logo_banner_svg, AssetData::Logo_banner_svgSize));
    if (banner == nullptr)
        throw std::runtime_error ("the banner does not parse");

    // Without amber an empty image is passed; that variant is the one written as
    // carved-logo-atlas-gem.png.
    const auto amber = withAmber ? kelvane::imageFromPng (AssetData::logo_carved_amber_png, AssetData::logo_carved_amber_pngSize) : juce::Image();
    return std::make_unique<kelvane::CarvedLogo> (*banner, kelvane::imageFromPng (AssetData::carved_gemstones_png, AssetData::carved_gemstones_pngSize),
                                                  kelvane::panelTextureImage(), juce::Rectangle<float> (0, 0, 495, 457),
                                                  juce::Rectangle<float> (12, 5, 205, 35), amber,
                                                  juce::Rectangle<float> (34.978241f, 6.557507f, 21.392616f, 22.422955f), 3);
}

// The top left of the panel with the logo, at 4 pixels per unit.
juce::Image logoView (const kelvane::CarvedLogo& logo)
{
    const juce::Rectangle<float> view (0, 0, 230, 46);
    // The 230 × 46 panel corner at 4 pixels per unit gives a 920 × 184 image. The texture is drawn
    // at full panel size and clipped by the image bounds.
    juce::Image image (juce::Image::ARGB, 4 * (int) view.getWidth(), 4 * (int) view.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (4.0f));
    g.drawImage (kelvane::panelTextureImage(), { 0, 0, 495, 457 });
    logo.draw (g);
    return image;
}

GalleryPage logo ("carved-logo", [] (const juce::File& folder)
{
    const auto withAmber = makeLogo (true);
    const auto fromAtlas = makeLogo (false);
    GalleryPage::writePng (logoView (*withAmber), folder.getChildFile ("carved-logo.png"));
    GalleryPage::writePng (logoView (*fromAtlas), folder.getChildFile ("carved-logo-atlas-gem.png"));
    // The gem light layer is taken from the amber variant only.
    GalleryPage::writePng (withAmber->getGemLightLayer().image, folder.getChildFile ("carved-logo-gem-light.png"));
});
} // namespace

#include "controls/LeverCaps.h"
#include "look/EnvelopeSliderAppearance.h"
#include "look/GlowArc.h"
#include "look/GraphiteKnobLookAndFeel.h"
#include "look/Palette.h"
#include "look/RecessedSlot.h"

namespace
{
constexpr float looksZoom = 4.0f;

void paintSlider (juce::Graphics& g, juce::Slider& slider, juce::Point<float> at)
{
    // The saved state restores the transform when this returns, so successive sliders are each
    // placed relative to the sheet instead of accumulating offsets.
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation (at));
    slider.paintEntireComponent (g, false);
}

// Graphite knobs at several positions in amber and in the output knob's blue,
// the amber glow at falling intensities, recessed slots and the envelope slider.
GalleryPage knobLooks ("knob-looks", [] (const juce::File& folder)
{
    skin::GraphiteKnobLookAndFeel amber (kelvane::palette::accent), blue (juce::Colour (0xff42b9ff));
    // At zoom 4 the sheet is 1200 × 720 pixels. All drawing below uses 300 × 180 panel units
    // through the scale transform.
    juce::Image sheet (juce::Image::ARGB, (int) (300 * looksZoom), (int) (180 * looksZoom), true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (looksZoom));
    g.drawImage (kelvane::panelTextureImage(), { 0, 0, 495, 457 });

    const float positions[] { 0.0f, 0.3f, 0.62f, 1.0f };
    for (int row = 0; row < 2; ++row)
    {
        for (int i = 0; i < 4; ++i)
        {
            juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setLookAndFeel (row == 0 ? &amber : &blue);
            knob.setRange (0.0, 1.0);
            knob.setValue (positions[i], juce::dontSendNotification);
            knob.setBounds (0, 0, 46, 46);
            // Row 0 uses the amber look and row 1 the blue one. Knobs are 62 units apart across
            // and rows 56 units apart down.
            const juce::Point<float> at (12.0f + 62.0f * (float) i, 10.0f + 56.0f * (float) row);
            const float shadowSide = 4.5f * (20.0f - 0.8f); // 4.5 knob radii
            // The shadow, 4.5 × 19.2 = 86.4 units on a side, is centred at at + (23, 23), the
            // middle of the knob's 46 × 46 bounds. It is painted before the knob so the knob
            // covers it.
            g.drawImage (kelvane::knobShadowImage (false), juce::Rectangle<float> (shadowSide, shadowSide).withCentre (at + juce::Point<float> (23.0f, 23.0f)));
            paintSlider (g, knob, at);
            knob.setLookAndFeel (nullptr);
        }
    }

    for (int i = 0; i < 4; ++i)
    {
        juce::Path arc;
        arc.addCentredArc (270.0f, 20.0f + 34.0f * (float) i, 12.0f, 12.0f, 0.0f, -2.3f, 1.2f, true);
        // Arc i gets 1 − 0.3i as its second argument (1.0, 0.7, 0.4, 0.1) and 1 + 0.4i as its
        // third. The arcs are stacked 34 units apart at x 270.
        kelvane::drawAmberGlowArc (g, arc, 1.0f - 0.3f * (float) i, 1.0f + 0.4f * (float) i);
    }

    kelvane::drawRecessedSlot (g, { 12.0f, 124.0f, 100.0f, 3.2f });
    kelvane::drawRecessedSlot (g, { 12.0f, 134.0f, 100.0f, 9.0f });
    kelvane::drawRecessedSlot (g, { 122.0f, 118.0f, 9.0f, 40.0f });

    kelvane::EnvelopeSliderAppearance envelope;
    envelope.font = juce::Font (amber.regularTypeface);
    envelope.thumbImage = kelvane::FilteredPicture (kelvane::makeHorizontalLeverCap());
    for (int i = 0; i < 2; ++i)
    {
        // The first slider is full size with no highlight at value 0.42. The second is compact
        // with highlight 0.6 at value −0.27, 20 units lower.
        envelope.compact = i == 1;
        envelope.highlight = 0.6f * (float) i;
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&envelope);
        slider.setRange (-1.0, 1.0);
        slider.setValue (i == 0 ? 0.42 : -0.27, juce::dontSendNotification);
        slider.setBounds (0, 0, 110, 38);
        paintSlider (g, slider, { 140.0f, 118.0f + 20.0f * (float) i });
        slider.setLookAndFeel (nullptr);
    }

    GalleryPage::writePng (sheet, folder.getChildFile ("knob-looks.png"));
});
} // namespace

namespace
{
// Both knobs large, on the panel texture, each over its shadow.
GalleryPage closeups ("knob-closeups", [] (const juce::File& folder)
{
    juce::Image sheet (juce::Image::ARGB, 1100, 560, true);
    juce::Graphics g (sheet);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // fillDestination stretches the texture to the whole 1100 × 560 sheet, unlike the other pages,
    // which place it at its 495 × 457 panel size.
    g.drawImage (kelvane::panelTextureImage(), sheet.getBounds().toFloat(), juce::RectanglePlacement::fillDestination);

    // Frame 150 of each knob is drawn at radius 160 and 200, centred at x 280 and x 820 on the
    // same line.
    drawKnobWithShadow (g, kelvane::graphiteFrameBank()->getFrame (150), kelvane::knobShadowImage (false), { 280.0f, 270.0f }, 160.0f);
    drawKnobWithShadow (g, kelvane::sculptedTimeKnob()->getFrame (150), kelvane::knobShadowImage (true), { 820.0f, 270.0f }, 200.0f);
    GalleryPage::writePng (sheet, folder.getChildFile ("knob-closeups.png"));
});
} // namespace
