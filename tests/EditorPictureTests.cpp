// The editor as a user reads it: its pictures checked pixel by pixel at the
// scales the window offers.

#include "EditorHarness.h"

#include "editor/Tooltips.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <optional>

using namespace kelvane;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

float luminance (juce::Colour c)
{
    return 0.3f * (float) c.getRed() + 0.59f * (float) c.getGreen() + 0.11f * (float) c.getBlue();
}

// An angle made to lie in [from, from + 2 pi).
double wrapFrom (double angle, double from)
{
    return from + std::fmod (std::fmod (angle - from, 2.0 * pi) + 2.0 * pi, 2.0 * pi);
}

double degreesBetween (double a, double b)
{
    return std::abs (wrapFrom (a - b, -pi)) * 180.0 / pi;
}

struct RingPixel
{
    double angle; // 0 up, clockwise
    juce::Colour colour;
};

// Every pixel whose centre lies between two radii of a centre.
std::vector<RingPixel> ringPixels (const juce::Image& image, juce::Point<float> centre, float inner, float outer)
{
    std::vector<RingPixel> pixels;
    for (int y = (int) (centre.y - outer); y <= (int) (centre.y + outer) + 1; ++y)
        for (int x = (int) (centre.x - outer); x <= (int) (centre.x + outer) + 1; ++x)
        {
            const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
            const double r = std::hypot (dx, dy);
            if (r >= inner && r <= outer && image.getBounds().contains (x, y))
                pixels.push_back ({ std::atan2 (dx, -dy), image.getPixelAt (x, y) });
        }
    return pixels;
}

// The weighted mean direction of the pixels in the ring: where a pointer drawn there points.
std::optional<double> pointerDirection (const std::vector<RingPixel>& ring, const std::function<float (juce::Colour)>& weight)
{
    double sx = 0.0, sy = 0.0, total = 0.0;
    for (const auto& p : ring)
        if (const float w = weight (p.colour); w > 0.0f)
        {
            sx += w * std::sin (p.angle);
            sy += w * std::cos (p.angle);
            total += w;
        }
    if (total <= 0.0)
        return {};
    return std::atan2 (sx, sy);
}

// The clockwise end of the coloured (lit) pixels of an arc that starts at
// `start`, read just outside its core, clear of the knob's light flange mark.
std::optional<double> arcEnd (const std::vector<RingPixel>& ring, double start)
{
    std::optional<double> end;
    for (const auto& p : ring)
    {
        const int r = p.colour.getRed(), b = p.colour.getBlue();
        if (std::abs (r - b) > 50 && std::max (r, b) > 100)
            end = std::max (end.value_or (-1.0e9), wrapFrom (p.angle, start - 0.3));
    }
    return end;
}

struct KnobGeometry
{
    const char* id;
    juce::Component* knob;
    juce::Point<float> centre;     // design units
    float pointerInner, pointerOuter, arcRadius;
    double start;
    bool darkPointer;
};
} // namespace

// Each knob's pointer follows the end of its lit arc over the whole travel,
// on the graphite knobs (whose rotary range lies between 0 and 4 pi) and on
// the time knob alike.
TEST_F (EditorTest, KnobPointersFollowTheEndOfTheirLitArcs)
{
    editor->setSize (1188, 1097);
    const float scale = 2.4f;
    set (ids::sync, 0.0f);

    std::vector<KnobGeometry> knobs;
    for (auto* slider : { &content().feedbackKnob, &content().mixKnob, &content().widthKnob, &content().lockSatKnob,
                          &content().lockRingKnob, &content().duckKnob, &content().duckAttackKnob, &content().duckReleaseKnob,
                          &content().filterFreqKnob, &content().filterResKnob, &content().outputKnob })
    {
        const auto bounds = slider->getBounds().toFloat();
        const float size = std::min (bounds.getWidth(), bounds.getHeight()) - 6.0f;
        const float radius = size * 0.5f - 0.8f;
        knobs.push_back ({ slider->getName().toRawUTF8(), slider, bounds.getCentre().transformedBy (slider->getTransform()),
                           0.40f * radius, 0.52f * radius, size * 0.5f - 1.2f, slider->getRotaryParameters().startAngleRadians, true });
    }
    const auto timeBounds = content().timeKnob->getBounds().toFloat();
    const float timeRadius = 124.0f * 0.354089f;
    knobs.push_back ({ "delayMs", content().timeKnob.get(), timeBounds.getCentre(), 0.80f * timeRadius, 0.90f * timeRadius,
                       124.0f * 0.366699f, -2.355499, false });

    std::map<std::string, double> previous;
    for (int step = 0; step <= 10; ++step)
    {
        const float v = (float) step / 10.0f;
        for (const auto& k : knobs)
            parameter (k.id).setValueNotifyingHost (v);
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        for (const auto& k : knobs)
        {
            const auto centre = k.centre * scale;
            const auto cap = ringPixels (picture, centre, k.pointerInner * scale, k.pointerOuter * scale);
            const auto pointer = pointerDirection (cap, [dark = k.darkPointer] (juce::Colour c)
            {
                return dark ? 25.0f - luminance (c) : luminance (c) - 150.0f;
            });
            ASSERT_TRUE (pointer.has_value()) << k.id << " at " << v;

            if (step == 0)
            {
                EXPECT_LT (degreesBetween (*pointer, k.start), 4.0) << k.id << " points away from the start of its travel";
            }
            else
            {
                const auto rim = ringPixels (picture, centre, (k.arcRadius + 0.2f) * scale, (k.arcRadius + 1.5f) * scale);
                const auto end = arcEnd (rim, k.start);
                ASSERT_TRUE (end.has_value()) << k.id << " at " << v;
                EXPECT_LT (degreesBetween (*pointer, *end), 4.0) << k.id << " at " << v << ": pointer "
                    << *pointer * 180.0 / pi << ", arc end " << *end * 180.0 / pi;
            }

            const double travelled = wrapFrom (*pointer, k.start - 0.3);
            if (step > 0)
                EXPECT_GT (travelled, previous[k.id]) << k.id << " at " << v;
            previous[k.id] = travelled;
        }
    }
}

// The engraved "+" beside the lock's handle reads as a plus sign: where its
// strokes cross it is shaded like the arm below, not filled by the shadow
// of the groove's upper edge.
TEST_F (EditorTest, LockHandlePlusReadsAsAPlusAtEveryScale)
{
    const auto plus = content().lockTimeHandle->getPosition().toFloat() + juce::Point<float> (68.0f, 6.0f);
    for (const float scale : { 1.0f, 1.2f, 2.4f, 4.0f })
    {
        const auto picture = content().createComponentSnapshot (content().getLocalBounds(), true, scale);
        // The mean luminance of the pixels whose centres lie in a square of side 1.4 design units.
        const auto meanAround = [&] (float dx, float dy)
        {
            const auto area = juce::Rectangle<float> (1.4f, 1.4f).withCentre (plus + juce::Point<float> (dx, dy)) * scale;
            float sum = 0.0f;
            int count = 0;
            for (int y = (int) area.getY(); y <= (int) area.getBottom(); ++y)
                for (int x = (int) area.getX(); x <= (int) area.getRight(); ++x)
                    if (area.contains ((float) x + 0.5f, (float) y + 0.5f))
                    {
                        sum += luminance (picture.getPixelAt (x, y));
                        ++count;
                    }
            return sum / (float) juce::jmax (1, count);
        };
        const float crossing = meanAround (0.0f, 0.2f), armBelow = meanAround (0.0f, 1.2f);
        EXPECT_LT (std::abs (crossing - armBelow), 8.0f) << "at " << scale << "x: crossing " << crossing << ", arm " << armBelow;
    }
}

// Every tip in the editor shows on one line or on its two balanced lines,
// never wrapped again inside its box.
TEST_F (EditorTest, TooltipsTakeAtMostTwoEvenLines)
{
    juce::StringArray tips;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            tips.addIfNotAlreadyThere (client->getTooltip());
        if (const auto* property = c.getProperties().getVarPointer (kelvane_ui::tooltipProperty))
            tips.addIfNotAlreadyThere (property->toString());
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (content());
    tips.removeEmptyStrings();
    ASSERT_GT (tips.size(), 8);

    for (const auto& tip : tips)
    {
        const auto layout = kelvane_ui::makeTooltipLayout (tip);
        EXPECT_LE (layout.getNumLines(), 2) << tip;
        EXPECT_EQ (layout.getNumLines(), juce::StringArray::fromLines (kelvane_ui::balanceTooltipText (tip)).size()) << tip;
    }
}

// The dot-matrix status word lies on the device pixels the same way wherever
// the display falls between them: moved by a fraction of a pixel, it shows
// the same pixels, only moved by whole ones.
TEST_F (EditorTest, DotMatrixTextSitsOnTheDevicePixels)
{
    const float scale = 1.2f;
    auto& display = content().bufferDisplay;
    const auto textArea = (juce::Rectangle<float> ((float) display.getWidth() - 49.0f, 5.0f, 40.0f, 12.0f)
                           + display.getPosition().toFloat()) * scale;

    const auto first = content().createComponentSnapshot (content().getLocalBounds(), true, scale);
    display.setTopLeftPosition (display.getX(), display.getY() + 1); // 1.2 pixels lower
    const auto second = content().createComponentSnapshot (content().getLocalBounds(), true, scale);

    const auto area = textArea.toNearestInt();
    double best = 1.0e9;
    for (int shift = 0; shift <= 2; ++shift)
    {
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += std::abs (luminance (first.getPixelAt (x, y)) - luminance (second.getPixelAt (x, y + shift)));
        best = std::min (best, sum / (area.getWidth() * area.getHeight()));
    }
    EXPECT_LT (best, 1.0);
}

namespace
{
// A line of small text in the editor's picture, read as a user reads it: ink
// is what stands out from the panel by a third of the text's full contrast,
// and glyphs are runs of inked columns with clean columns between them.
struct TextCrop
{
    juce::Image image;
    juce::Rectangle<int> area;
    float background = 0.0f, brightest = 0.0f;

    TextCrop (const juce::Image& picture, juce::Rectangle<int> areaIn) : image (picture), area (areaIn)
    {
        std::vector<float> levels;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                levels.push_back (level (x, y));
        std::sort (levels.begin(), levels.end());
        background = levels[levels.size() / 2];
        brightest = levels.back();
    }

    float level (int x, int y) const { return luminance (image.getPixelAt (x, y)); }
    // How much of the text's full contrast the pixel shows, 0..1.
    float ink (int x, int y) const { return (level (x, y) - background) / std::max (1.0f, brightest - background); }
    bool inked (int x, int y) const { return ink (x, y) > 0.33f; }

    bool columnInked (int x) const
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (inked (x, y))
                return true;
        return false;
    }

    // The glyphs' column ranges, left to right.
    std::vector<juce::Range<int>> glyphs() const
    {
        std::vector<juce::Range<int>> runs;
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (columnInked (x))
            {
                if (! runs.empty() && runs.back().getEnd() == x)
                    runs.back().setEnd (x + 1);
                else
                    runs.push_back ({ x, x + 1 });
            }
        return runs;
    }

    juce::Range<int> inkedRows (int x) const
    {
        juce::Range<int> rows;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (inked (x, y))
                rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith ({ y, y + 1 });
        return rows;
    }
};
} // namespace

// At 1x the captions are about seven pixels high and the meters' scale labels
// about four: "TIME" must keep its letters apart and show an M (two full
// stems with a V between them, not the diagonal of an N); a scale label must stand out with its glyphs' edges on whole pixel rows.
TEST_F (EditorTest, SmallCaptionsAndMeterLabelsStayLegibleAt1x)
{
    const auto picture = content().createComponentSnapshot (content().getLocalBounds(), true, 1.0f);

    const TextCrop time (picture, { 20, 292, 124, 10 });
    const auto glyphs = time.glyphs();
    ASSERT_EQ (glyphs.size(), 4u) << "T, I, M and E apart";
    const auto m = glyphs[2];
    ASSERT_GE (m.getLength(), 4);
    const auto capHeight = time.inkedRows (glyphs[1].getStart()).getLength(); // the I's stem
    EXPECT_GE (capHeight, 5);
    for (const int stem : { m.getStart(), m.getEnd() - 1 })
        EXPECT_GE (time.inkedRows (stem).getLength(), capHeight - 1) << "a full stem at column " << stem;
    // The stroke between the stems is a V, the same on both sides; an N's
    // diagonal falls from one side to the other.
    const auto inkRow = [&time] (int x)
    {
        double rows = 0.0, weight = 0.0;
        for (int y = time.area.getY(); y < time.area.getBottom(); ++y)
            if (time.inked (x, y))
            {
                rows += y * time.ink (x, y);
                weight += time.ink (x, y);
            }
        return weight > 0.0 ? std::optional<double> (rows / weight) : std::nullopt;
    };
    const auto leftSide = inkRow (m.getStart() + 1), rightSide = inkRow (m.getEnd() - 2);
    ASSERT_TRUE (leftSide.has_value() && rightSide.has_value()) << "no stroke between the M's stems";
    EXPECT_LE (std::abs (*leftSide - *rightSide), 1.0) << "the M's middle runs diagonally: it reads as an N";
    for (int x = m.getStart() + 1; x < m.getEnd() - 1; ++x)
        EXPECT_LT (time.inkedRows (x).getLength(), capHeight - 1) << "a third stem inside the M at column " << x;

    // The labels' boxes, clear of the ticks: the input meter's scale on its right, the output meter's on its left.
    for (const auto& [left, db] : { std::pair<int, int> { 365, -12 }, { 365, -24 }, { 365, -48 }, { 365, -60 },
                                     { 433, -12 }, { 433, -36 }, { 433, -60 } })
    {
        const float my = 361.0f + (1.0f - ((float) db + 60.0f) / 60.0f) * 54.4f + 2.8f;
        const TextCrop label (picture, juce::Rectangle<int> (left, (int) std::floor (my - 3.0f), 17, 6));
        std::vector<int> inkedRows;
        for (int y = label.area.getY(); y < label.area.getBottom(); ++y)
            for (int x = label.area.getX(); x < label.area.getRight(); ++x)
                if (label.inked (x, y))
                {
                    inkedRows.push_back (y);
                    break;
                }
        ASSERT_GE (inkedRows.size(), 4u) << db;
        // Glyphs on whole pixel rows: their top and bottom edges are not smeared over two rows.
        for (const int row : { inkedRows.front(), inkedRows.back() })
        {
            float strongest = 0.0f;
            for (int x = label.area.getX(); x < label.area.getRight(); ++x)
                strongest = std::max (strongest, label.ink (x, row));
            EXPECT_GE (strongest, 0.6f) << db << ": row " << row;
        }
        EXPECT_GT (label.brightest - label.background, 40.0f) << db << ": the label stands out from the panel";
    }
}

// "dBFS" over each meter's scale at 1x: four letters apart, the B and F with
// stems of four whole pixels (three made it a smudge), standing out from the panel.
TEST_F (EditorTest, MeterUnitReadsAt1x)
{
    const auto picture = content().createComponentSnapshot (content().getLocalBounds(), true, 1.0f);
    for (const int left : { 363, 429 })
    {
        const TextCrop unit (picture, { left, 351, 24, 11 });
        const auto glyphs = unit.glyphs();
        ASSERT_EQ (glyphs.size(), 4u) << "d, B, F and S apart at x " << left;
        for (const auto& capital : { glyphs[1], glyphs[2] })
            EXPECT_GE (unit.inkedRows (capital.getStart()).getLength(), 4) << "the stem at column " << capital.getStart();
        EXPECT_GT (unit.brightest - unit.background, 50.0f) << "x " << left;
    }
}
