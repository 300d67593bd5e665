/*
 * Draws the panel's non-control parts in design units and runs the level meters' ballistics. Each
 * meter is drawn in a local frame 16.8 wide and 59 high, which meterTransform maps onto its area.
 * The face and the lights use the same segment, column and meterY geometry, so lit segments and
 * peak marks land exactly on the unlit segments and ticks. advanceMeter updates a MeterChannel
 * once per tick, and drawLevelMeterLights then reads it. Engraved looks come from stacking shifted
 * light and dark copies, a base fill and fillInnerShadow. The panel namespace holds fixed
 * positions, the painters and the small pixel text, whose meter labels go through the same
 * transform.
 */
#include "editor/PanelPainting.h"

#include "look/Palette.h"
#include "look/VectorIcons.h"

#include <cmath>

namespace
{
// Converts decibels to linear gain, with -100 dB and below treated as silence: -6 dB gives about
// 0.501, and the -1440 dB of a 60 second bar decay gives exactly 0.
float gainForDecibels (double db)
{
    return db <= -100.0 ? 0.0f : (float) std::pow (10.0, db / 20.0);
}

// Keeps a NaN or infinite value from sticking in a channel's clip time.
float finiteOrZero (double v)
{
    return std::isfinite (v) ? (float) v : 0.0f;
}

// Darkens the inside of a shape along its upper-left edge: the bounds grown
// by `grow`, minus the shape moved by `offset`, filled inside the shape.
void fillInnerShadow (juce::Graphics& g, const juce::Path& path, float grow, juce::Point<float> offset, juce::Colour colour)
{
    const juce::Graphics::ScopedSaveState state (g);
    // Clipping to the shape keeps the ring's outer part from painting outside it; the saved state
    // removes the clip on return.
    g.reduceClipRegion (path);
    juce::Path ring;
    ring.addRectangle (path.getBounds().expanded (grow));
    ring.addPath (path, juce::AffineTransform::translation (offset));
    // Even-odd winding turns rectangle plus moved shape into a rectangle with a hole, so inside
    // the clip only the strip the moved copy no longer covers is darkened, on the side opposite
    // `offset`.
    ring.setUsingNonZeroWinding (false);
    g.setColour (colour);
    g.fillPath (ring);
}

void fillShifted (juce::Graphics& g, const juce::Path& path, juce::Point<float> offset, juce::Colour colour)
{
    g.setColour (colour);
    g.fillPath (path, juce::AffineTransform::translation (offset));
}

juce::Path glyphPath (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

void line (juce::Graphics& g, float x0, float y0, float x1, float y1, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine (x0, y0, x1, y1, thickness);
}

// Maps -60..0 dB onto the frame's y from 57.2 up to 2.8, clamped beyond that range: -30 dB lands
// at 30.0.
float meterY (float db)
{
    return (1.0f - juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f)) * 54.4f + 2.8f;
}

// In the local frame centred on x = 0: a faint drop shadow, a gradient bezel 16.8 wide, the dark
// well inside it and a shadow strip along the well's top.
void drawMeterFrame (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (-8.85f, -0.05f, 18.1f, 60.3f, 1.6f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101212), -8.4f, 0.0f, juce::Colour (0xff464a49), 8.4f, 59.0f, false));
    g.fillRoundedRectangle (-8.4f, 0.0f, 16.8f, 59.0f, 1.3f);
    g.setColour (juce::Colour (0xff090c0d));
    g.fillRoundedRectangle (-7.8f, 0.6f, 15.6f, 57.8f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (-7.8f, 0.6f, 15.6f, 1.9f, 0.7f);
}

// The slot pitch of 3.0222 minus this height leaves a 0.88 gap between segments.
constexpr float segmentWidth = 5.35f;
constexpr float segmentHeight = 2.1422222f;

void drawLitSegment (juce::Graphics& g, float left, float top, juce::Colour lit)
{
    g.setColour (lit.withAlpha (0.09f));
    g.fillRoundedRectangle (left - 0.38f, top - 0.38f, 6.11f, 2.9022222f, 0.5f);
    juce::ColourGradient body (lit.darker (0.19f), 0.0f, top, lit.brighter (0.13f), 0.0f, top + segmentHeight, false);
    body.addColour (0.4, lit.interpolatedWith (juce::Colours::white, 0.35f));
    g.setGradientFill (body);
    g.fillRoundedRectangle (left, top, segmentWidth, segmentHeight, 0.2f);
    g.setColour (lit.interpolatedWith (juce::Colours::white, 0.65f).withAlpha (0.65f));
    g.fillRect (left + 0.35f, top + 0.749778f, 4.65f, 0.27f);
}

// Eighteen slots share the 54.4 units between meterY's 0 and -60 dB marks; adding 0.44, half the
// gap, centres each segment in its slot, so segment 0 starts at 54.62 and segment 17 at 3.24.
float segmentTop (int i)
{
    return 57.2f - 3.0222223f * (float) (i + 1) + 0.44f;
}

// Only the top segment, lit from about -3.3 dB up, gets its own unlit and lit colours.
bool isHotSegment (int i)
{
    return i == 17;
}

void drawMeterSegments (juce::Graphics& g, float left)
{
    for (int i = 0; i < 18; ++i)
    {
        const float top = segmentTop (i);
        g.setColour (juce::Colour (isHotSegment (i) ? 0xff30261b : 0xff1b2a30));
        g.fillRoundedRectangle (left, top, segmentWidth, segmentHeight, 0.2f);
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        g.fillRect (left, top, segmentWidth, 0.25f);
    }
}

void drawMeterChannelLights (juce::Graphics& g, const MeterChannel& channel, float left, juce::Colour colour)
{
    // Segment i lights once the level reaches 3.333 * i - 60 dB: segment 0 at -60 dB (gain 0.001),
    // segment 17 at about -3.3 dB (gain 0.681). advanceMeter zeroes levels below 0.001, so a
    // silent channel lights nothing.
    for (int i = 0; i < 18; ++i)
        if (channel.level >= gainForDecibels (3.3333333f * (float) i - 60.0f))
            drawLitSegment (g, left, segmentTop (i), isHotSegment (i) ? juce::Colour (0xffffbd66) : colour);

    // A near-zero held peak draws no mark, which also keeps log10 away from zero.
    if (channel.peakHold < 0.001f)
        return;
    // Clamped to -60 dB so a small held peak still sits on the scale's bottom; meterY clamps the
    // top.
    const float db = juce::jmax (-60.0f, 20.0f * std::log10 (channel.peakHold));
    const float py = meterY (db);
    g.setColour (colour.withAlpha (0.15f));
    g.fillRoundedRectangle (left - 0.4f, py - 0.6f, 6.15f, 1.2f, 0.3f);
    // The mark changes colour once the held peak reaches 0 dB.
    g.setColour (juce::Colour (db < 0.0f ? 0xffd9f2ff : 0xffff7770));
    g.fillRect (left, py - 0.19f, segmentWidth, 0.38f);
}

// The lamp sits above the frame's top edge at y = 0 and is shared by both channels.
void drawClipLampBase (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff321c1b));
    g.fillRoundedRectangle (-3.0f, -3.4f, 6.0f, 1.4f, 0.45f);
}

void drawLitClipLamp (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffff6a5f).withAlpha (0.18f));
    g.fillRoundedRectangle (-3.65f, -4.05f, 7.3f, 2.7f, 0.7f);
    g.setColour (juce::Colour (0xffff8b7e));
    g.fillRoundedRectangle (-3.0f, -3.4f, 6.0f, 1.4f, 0.45f);
}

// Channel 0 spans -5.9 to -0.55 and channel 1 spans 0.55 to 5.9: symmetric about the centre with a
// 1.1 gap.
float meterChannelLeft (int c)
{
    return 6.45f * (float) c - 5.9f;
}

constexpr int meterScaleDecibels[] { 0, -6, -12, -24, -36, -48, -60 };

// The scale begins 10 units from the centre, just past the frame's shadow edge at 8.85.
float meterScaleBase (bool scaleOnRight)
{
    return scaleOnRight ? 10.0f : -10.0f;
}

void drawMeterTicks (juce::Graphics& g, bool scaleOnRight)
{
    // Ticks run 2.2 units outward from the base, 10 to 12.2 on the right or -12.2 to -10 on the
    // left; each is a dark line with a lighter one just below.
    const float x0 = scaleOnRight ? meterScaleBase (true) : meterScaleBase (false) - 2.2f;
    for (const int db : meterScaleDecibels)
    {
        const float my = meterY ((float) db);
        line (g, x0, my - 0.15f, x0 + 2.2f, my - 0.15f, 0.5f, juce::Colours::black.withAlpha (0.65f));
        line (g, x0, my + 0.25f, x0 + 2.2f, my + 0.25f, 0.3f, juce::Colour (0xff535b5d));
    }
}

// The meter's local frame: 16.8 wide and 59 high, its origin at the top centre of the area.
juce::AffineTransform meterTransform (juce::Rectangle<float> area)
{
    // Example: the input meter's 16.8 x 59 area at (344, 361) gives scale 1 and puts the local
    // origin at (352.4, 361).
    return juce::AffineTransform::scale (area.getWidth() / 16.8f, area.getHeight() / 59.0f).translated (area.getCentreX(), area.getY());
}

// The scale's labels and unit, placed in panel units (the meter's frame is only moved and scaled).
void addMeterScaleText (std::vector<kelvane::PixelTextLine>& lines, juce::Rectangle<float> area, bool scaleOnRight)
{
    // Boxes are laid out in the meter's frame and then mapped, and font heights follow the area's
    // vertical scale. Right-side numbers start 3.4 past the base and are left aligned; left-side
    // ones end 3.4 before it and are right aligned.
    const auto transform = meterTransform (area);
    const auto placed = [&transform] (juce::Rectangle<float> r) { return r.transformedBy (transform); };
    const float base = meterScaleBase (scaleOnRight);
    const auto justification = scaleOnRight ? juce::Justification::centredLeft : juce::Justification::centredRight;
    const float heightScale = area.getHeight() / 59.0f;
    for (const int db : meterScaleDecibels)
        lines.push_back ({ juce::String (db), 5.9f * heightScale, 0.0f,
                           placed ({ scaleOnRight ? base + 3.4f : base - 20.4f, meterY ((float) db) - 3.6f, 17.0f, 7.2f }),
                           justification, juce::Colour (db == 0 ? 0xffbec5c5 : 0xff8d9698) });
    // Mixed case, the unit needs a larger size than the numbers and a pixel
    // between its letters to keep them apart at 1x; any dimmer, it sinks into the panel.
    lines.push_back ({ "dBFS", 6.6f * heightScale, 0.1f, placed ({ scaleOnRight ? base + 1.5f : base - 23.5f, -8.6f, 22.0f, 8.0f }),
                       juce::Justification::centred,
                       juce::Colour (0xff858e90) });
}

// A lettering moved so its bounding box has its left edge at `left` and its
// bottom edge (or its vertical centre) at `y`.
juce::Path placedLettering (int index, float left, float y, bool yIsCentre)
{
    // Moved by the box's own offset, so only the lettering's bounds matter, not where its path
    // began.
    auto path = kelvane::vectorLetterings()[(size_t) index];
    const auto box = path.getBounds();
    const float top = yIsCentre ? y - box.getHeight() * 0.5f : y - box.getHeight();
    path.applyTransform (juce::AffineTransform::translation (left - box.getX(), top - box.getY()));
    return path;
}

// A light copy shifted down and right, then a gradient from `top` to `bottom` across the
// lettering's height, then an inner shadow that darkens its upper-left edges.
void engraveTitle (juce::Graphics& g, const juce::Path& lettering, juce::Colour top, juce::Colour bottom)
{
    const auto box = lettering.getBounds();
    fillShifted (g, lettering, { 0.11f, 0.2f }, juce::Colours::white.withAlpha (0.13f));
    g.setGradientFill (juce::ColourGradient (top, 0.0f, box.getY(), bottom, 0.0f, box.getBottom(), false));
    g.fillPath (lettering);
    fillInnerShadow (g, lettering, 2.0f, { 0.18f, 0.28f }, juce::Colours::black.withAlpha (0.5f));
}

// Logarithmic: 20 Hz maps to x = 22 and each factor of 1000 adds 103 units, so 200 Hz lands at
// about 56.3 and 20 kHz at 125.
float frequencyX (double hz)
{
    return 22.0f + (float) (std::log (hz / 20.0) * 103.0 / std::log (1000.0));
}

void drawFrequencyTick (juce::Graphics& g, float x, float length)
{
    constexpr float y = 419.7f;
    const juce::Colour light (0xffc6d0d2);
    line (g, x, y, x, y + length, 1.65f, juce::Colours::black.withAlpha (0.38f));
    line (g, x - 0.15f, y, x - 0.15f, y + length, 0.85f, juce::Colours::black.withAlpha (0.92f));
    line (g, x + 0.55f, 420.1f, x + 0.55f, 419.95f + length, 0.5f, light.withAlpha (0.38f));
    line (g, x - 0.35f, 419.95f + length, x + 0.55f, 419.95f + length, 0.4f, light.withAlpha (0.25f));
}

void drawFrequencyLabel (juce::Graphics& g, const juce::String& text, double hz, const juce::Font& font)
{
    auto glyphs = glyphPath (text, font.withHeight (7.5f));
    const auto box = glyphs.getBounds();
    const float width = box.getWidth();
    // Centred on its tick but held inside x 18 to 129: "20 Hz" centred on x = 22 would start left
    // of 18, so it starts at 18.
    const float left = juce::jlimit (18.0f, 18.0f + 111.0f - width, frequencyX (hz) - width * 0.5f);
    const float baseline = 423.0f + font.withHeight (10.0f).getAscent();
    glyphs.applyTransform (juce::AffineTransform::translation (left - box.getX(), baseline));

    fillShifted (g, glyphs, { 0.1f, 0.25f }, juce::Colours::white.withAlpha (0.12f));
    g.setColour (kelvane::palette::textMuted.withMultipliedAlpha (0.9f));
    g.fillPath (glyphs);
    fillInnerShadow (g, glyphs, 1.0f, { 0.15f, 0.22f }, juce::Colours::black.withAlpha (0.52f));
}
} // namespace

void advanceMeter (MeterChannel& channel, float peak, double dt)
{
    // A non-finite or non-positive dt counts as no time and a gap above 60 seconds counts as 60; a
    // non-finite or non-positive peak counts as silence.
    const double d = std::isfinite (dt) && dt > 0.0 ? juce::jmin (dt, 60.0) : 0.0;
    const float x = std::isfinite (peak) && peak > 0.0f ? peak : 0.0f;

    // At 30 ticks a second d is about 0.0333, so the bar drops 0.8 dB (x 0.912) per tick unless
    // the new peak is higher.
    channel.level = juce::jmax (channel.level * gainForDecibels (-24.0 * d), x);

    // A zero peak never restarts the hold, so during silence the hold always runs out.
    if (x > 0.0f && x >= channel.peakHold)
    {
        channel.peakHold = x;
        channel.holdTime = 1.0f;
    }
    else
    {
        // Only the part of d past the remaining hold decays the peak: with 0.02 s left and d =
        // 0.0333, the hold ends and the peak falls for 0.0133 s, about 0.16 dB.
        const double hold = channel.holdTime;
        channel.holdTime = (float) juce::jmax (hold - d, 0.0);
        const double over = juce::jmax (d - hold, 0.0);
        channel.peakHold = juce::jmax (channel.peakHold * gainForDecibels (-12.0 * over), x);
    }

    channel.clipTime = x >= 1.0f ? 1.5f : finiteOrZero (juce::jmax ((double) channel.clipTime - d, 0.0));

    // Below 0.001, the lowest segment's threshold, values snap to zero so a decay ends instead of
    // shrinking forever.
    if (channel.level < 0.001f)
        channel.level = 0.0f;
    if (channel.peakHold < 0.001f)
        channel.peakHold = channel.holdTime = 0.0f;
}

juce::Rectangle<float> meterScaleArea (juce::Rectangle<float> area, bool scaleOnRight)
{
    const auto local = scaleOnRight ? juce::Rectangle<float>::leftTopRightBottom (10.0f, -7.2f, 32.5f, 60.8f)
                                    : juce::Rectangle<float>::leftTopRightBottom (-31.5f, -7.2f, -10.0f, 60.8f);
    return local.transformedBy (meterTransform (area));
}

void drawLevelMeterFace (juce::Graphics& g, juce::Rectangle<float> area, bool scaleOnRight)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (meterTransform (area));
    drawMeterFrame (g);
    for (int c = 0; c < 2; ++c)
        drawMeterSegments (g, meterChannelLeft (c));
    drawClipLampBase (g);
    drawMeterTicks (g, scaleOnRight);
}

void drawLevelMeterLights (juce::Graphics& g, juce::Rectangle<float> area, const std::array<MeterChannel, 2>& channels,
                           juce::Colour colour)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (meterTransform (area));
    for (int c = 0; c < 2; ++c)
        drawMeterChannelLights (g, channels[(size_t) c], meterChannelLeft (c), colour);
    // Either channel's running clip time lights the one shared lamp.
    if (channels[0].clipTime > 0.0f || channels[1].clipTime > 0.0f)
        drawLitClipLamp (g);
}

juce::Rectangle<float> levelMeterLightsArea (juce::Rectangle<float> area)
{
    // The lit segments' glow and the held peaks reach 6.3 either side of the centre, the lit clip lamp 4.05 above.
    return juce::Rectangle<float> (-6.5f, -4.25f, 13.0f, 62.25f).transformedBy (meterTransform (area));
}

// The transparency layer fades the whole stack by `opacity` at once rather than each overlapping
// fill. `strength` scales only the shadows and the highlight, not the base fill.
void drawEngravedPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float depth, float opacity,
                       float strength)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.beginTransparencyLayer (opacity);
    fillShifted (g, path, { 0.0f, -0.25f }, juce::Colours::black.withAlpha (0.42f * strength));
    fillShifted (g, path, { 0.0f, 0.42f }, juce::Colour (0xffc4cdd0).withAlpha (0.3f * strength));
    g.setColour (colour);
    g.fillPath (path);
    fillInnerShadow (g, path, depth + 2.0f, { 0.0f, depth }, juce::Colours::black.withAlpha (0.65f * strength));
    g.endTransparencyLayer();
}

namespace panel
{
// Both meter areas match the local frame's 16.8 x 59, so meterTransform only moves them.
juce::Rectangle<float> inputMeterArea()
{
    return { 344.0f, 361.0f, 16.8f, 59.0f };
}

juce::Rectangle<float> outputMeterArea()
{
    return { 455.0f, 361.0f, 16.8f, 59.0f };
}

void paintSurface (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::Image& texture)
{
    juce::ColourGradient gradient (juce::Colour (0xff26292c), 0.0f, 0.0f, juce::Colour (0xff161819), 0.0f, bounds.getHeight(), false);
    gradient.addColour (0.45, kelvane::palette::panel);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (bounds, 8.0f);

    // Without a valid texture the gradient alone is the surface.
    if (! texture.isValid())
        return;
    const juce::Graphics::ScopedSaveState state (g);
    juce::Path rounded;
    rounded.addRoundedRectangle (bounds, 8.0f);
    g.reduceClipRegion (rounded);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (texture, bounds);
}

void paintSectionTitles (juce::Graphics& g)
{
    // Letterings 0 and 2 share the grey gradient; the first two are placed by their bottom edge,
    // the third by its vertical centre.
    const juce::Colour greyTop (0xff737b80), greyBottom (0xff586167);
    engraveTitle (g, placedLettering (0, 18.8f, 183.2f, false), greyTop, greyBottom);
    engraveTitle (g, placedLettering (1, 282.6f, 182.9f, false), juce::Colour (0xffcf933b), juce::Colour (0xffa97222));
    engraveTitle (g, placedLettering (2, 18.8f, 355.5f, true), greyTop, greyBottom);
}

juce::Path namePlatePath()
{
    // Scaled into a 100 x 12 box with its proportions kept, then its actual bounds are recentred
    // on the box's centre, (247.5, 445).
    auto path = kelvane::vectorLetterings()[3];
    const juce::Rectangle<float> fit (197.5f, 439.0f, 100.0f, 12.0f);
    path.applyTransform (path.getTransformToScaleToFit (fit, true));
    const auto centre = path.getBounds().getCentre();
    path.applyTransform (juce::AffineTransform::translation (247.5f - centre.x, 445.0f - centre.y));
    return path;
}

void paintFrequencyScale (juce::Graphics& g, const juce::Font& font)
{
    // Ticks at 1-2-5 steps per decade; the decade ticks at 20, 200, 2k and 20k are longer and are
    // the labelled ones.
    for (const double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        const bool major = hz == 20.0 || hz == 200.0 || hz == 2000.0 || hz == 20000.0;
        drawFrequencyTick (g, frequencyX (hz), major ? 4.1f : 2.45f);
    }
    drawFrequencyLabel (g, "20 Hz", 20.0, font);
    drawFrequencyLabel (g, "200", 200.0, font);
    drawFrequencyLabel (g, "2k", 2000.0, font);
    drawFrequencyLabel (g, "20k", 20000.0, font);
}

void paintDividers (juce::Graphics& g)
{
    const auto dark = juce::Colours::black.withAlpha (0.62f);
    const auto light = juce::Colours::white.withAlpha (0.1f);
    // Each divider is a dark line with a faint light one 0.65 below or to its right: one across at
    // y = 342, one upright at x = 308.
    line (g, 18.8f, 342.0f, 476.2f, 342.0f, 0.65f, dark);
    line (g, 18.8f, 342.65f, 476.2f, 342.65f, 0.35f, light);
    line (g, 308.0f, 351.0f, 308.0f, 432.0f, 0.65f, dark);
    line (g, 308.65f, 351.0f, 308.65f, 432.0f, 0.35f, light);
}

std::vector<kelvane::PixelTextLine> pixelTextLines()
{
    std::vector<kelvane::PixelTextLine> lines {
        { "v" + juce::String (JucePlugin_VersionString), 8.25f, 0.0f, { 12.0f, 32.0f, 40.0f, 10.0f }, juce::Justification::centredLeft,
          juce::Colour (0xff697276) },
    };
    // Captions are centred in 90-wide boxes: IN at 307.4 centres on 352.4 and OUT at 418.4 on
    // 463.4, the two meters' centres.
    for (const auto& [text, left] : { std::pair<const char*, float> { "IN", 307.4f }, { "OUT", 418.4f }, { "GAIN dB", 365.0f } })
        lines.push_back ({ text, 10.0f, 0.035f, { left, 423.0f, 90.0f, 10.0f }, juce::Justification::centred, kelvane::palette::textMuted });
    // The input meter's scale goes on its right, the output meter's on its left.
    addMeterScaleText (lines, inputMeterArea(), true);
    addMeterScaleText (lines, outputMeterArea(), false);
    return lines;
}
} // namespace panel
