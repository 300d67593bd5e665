#include "look/PixelText.h"

#include <FontData.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kelvane
{
namespace
{
// The regular face opened once through FreeType, whose hinter fits outlines
// to the pixel grid; every use is serialised, as a face is not thread-safe.
class HintedFace
{
public:
    static HintedFace& regular()
    {
        static HintedFace face (FontData::GeistMonoRegular_ttf, FontData::GeistMonoRegular_ttfSize);
        return face;
    }

    ~HintedFace()
    {
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    // The line's coverage as a single-channel picture, its left edge and top
    // relative to the pen's start on the baseline, and its advance width.
    struct Rendered
    {
        juce::Image coverage;
        juce::Point<int> topLeft;
        float advance = 0.0f;
    };

    Rendered render (const juce::String& text, float pixelHeight, float extraPerGlyph)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        Rendered result;
        if (face == nullptr || pixelHeight <= 0.0f)
            return result;

        // A height counts the ascent plus the descent, as the framework's fonts do.
        const double emPixels = pixelHeight * (double) face->units_per_EM / (double) (face->ascender - face->descender);
        FT_Set_Char_Size (face, (FT_F26Dot6) std::lround (emPixels * widening (emPixels) * 64.0), (FT_F26Dot6) std::lround (emPixels * 64.0), 72, 72);

        struct Placed
        {
            int x, top, width, rows;
            std::vector<juce::uint8> pixels;
        };
        std::vector<Placed> glyphs;
        // Extra spacing in whole pixels, the same after every glyph, so the gaps stay even.
        const float spacing = std::round (extraPerGlyph);
        float pen = 0.0f;
        FT_Pos previousRightDelta = 0;
        for (const auto character : text)
        {
            const auto index = FT_Get_Char_Index (face, (FT_ULong) character);
            if (FT_Load_Glyph (face, index, FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT) != 0
                || FT_Render_Glyph (face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;

            // The hinter moves stems by up to half a pixel; it reports how far
            // each side moved, and a pixel more or less between two glyphs
            // evens out the gaps it would otherwise leave.
            const auto& slot = *face->glyph;
            if (! glyphs.empty() && previousRightDelta - slot.lsb_delta > 32)
                pen -= 1.0f;
            else if (! glyphs.empty() && previousRightDelta - slot.lsb_delta < -31)
                pen += 1.0f;
            previousRightDelta = slot.rsb_delta;

            const auto& bitmap = slot.bitmap;
            Placed placed { (int) pen + slot.bitmap_left, -slot.bitmap_top, (int) bitmap.width, (int) bitmap.rows, {} };
            for (unsigned row = 0; row < bitmap.rows; ++row)
                placed.pixels.insert (placed.pixels.end(), bitmap.buffer + (std::ptrdiff_t) row * bitmap.pitch,
                                      bitmap.buffer + (std::ptrdiff_t) row * bitmap.pitch + bitmap.width);
            glyphs.push_back (std::move (placed));
            pen += (float) (slot.advance.x / 64) + spacing;
        }
        result.advance = pen;

        juce::Rectangle<int> box;
        for (const auto& glyph : glyphs)
            if (glyph.width > 0 && glyph.rows > 0)
                box = box.isEmpty() ? juce::Rectangle<int> (glyph.x, glyph.top, glyph.width, glyph.rows)
                                    : box.getUnion ({ glyph.x, glyph.top, glyph.width, glyph.rows });
        if (box.isEmpty())
            return result;

        result.topLeft = box.getPosition();
        result.coverage = juce::Image (juce::Image::SingleChannel, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
        juce::Image::BitmapData data (result.coverage, juce::Image::BitmapData::readWrite);
        for (const auto& glyph : glyphs)
            for (int row = 0; row < glyph.rows; ++row)
                for (int column = 0; column < glyph.width; ++column)
                {
                    auto* pixel = data.getPixelPointer (glyph.x - box.getX() + column, glyph.top - box.getY() + row);
                    *pixel = (juce::uint8) std::min (255, *pixel + glyph.pixels[(size_t) (row * glyph.width + column)]);
                }
        return result;
    }

    // Below about five pixels of advance an "M" or a "W" has no
    // column left for its middle stroke; such small text is widened a little
    // (a quarter at most) so that every letter keeps its strokes apart.
    double widening (double emPixels) const
    {
        constexpr double legibleAdvance = 5.3, mostWidening = 1.25;
        if (face->max_advance_width <= 0)
            return 1.0;
        const double advance = emPixels * face->max_advance_width / face->units_per_EM;
        return std::clamp (legibleAdvance / advance, 1.0, mostWidening);
    }

    float ascentFraction() const
    {
        return face == nullptr ? 0.0f : (float) face->ascender / (float) (face->ascender - face->descender);
    }

private:
    HintedFace (const void* data, int size)
    {
        if (FT_Init_FreeType (&library) == 0
            && FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) != 0)
            face = nullptr;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::mutex mutex;
};
} // namespace

namespace
{
// The line's coverage and where its top-left corner falls on a picture whose
// origin lies `origin` pixels from the design's and which has `scale` pixels a unit.
struct PlacedLine
{
    juce::Image coverage;
    juce::Point<int> corner;
};

PlacedLine place (const PixelTextLine& line, float scale, juce::Point<float> origin)
{
    auto& face = HintedFace::regular();
    const float height = line.height * scale;
    const auto rendered = face.render (line.text, height, line.extraKerning * height);
    if (! rendered.coverage.isValid())
        return {};

    const auto area = line.area * scale + origin;
    float penX = area.getX();
    if (line.justification.testFlags (juce::Justification::horizontallyCentred))
        penX += (area.getWidth() - rendered.advance) * 0.5f;
    else if (line.justification.testFlags (juce::Justification::right))
        penX += area.getWidth() - rendered.advance;
    const float baseline = area.getCentreY() - height * 0.5f + height * face.ascentFraction();
    return { rendered.coverage, { (int) std::lround (penX) + rendered.topLeft.x, (int) std::lround (baseline) + rendered.topLeft.y } };
}
} // namespace

void drawPixelText (juce::Image& picture, float scale, const PixelTextLine& line)
{
    const auto placed = place (line, scale, {});
    if (! placed.coverage.isValid())
        return;
    juce::Graphics g (picture);
    g.setColour (line.colour);
    g.drawImageAt (placed.coverage, placed.corner.x, placed.corner.y, true);
}

void drawPixelText (juce::Graphics& g, const PixelGrid& grid, const PixelTextLine& line)
{
    const auto placed = place (line, grid.scale, grid.offset);
    if (! placed.coverage.isValid())
        return;
    const juce::Graphics::ScopedSaveState state (g);
    g.setColour (line.colour);
    g.drawImageTransformed (placed.coverage, juce::AffineTransform::translation (placed.corner.toFloat() - grid.offset).scaled (1.0f / grid.scale), true);
}
} // namespace kelvane
