/*
 * Holds helpers shared by the slide switches: a layered lever shadow, glowing or plain label
 * fills, and labelPath. labelPath keeps every laid-out label in one map for the whole program,
 * guarded by a mutex so paints on several threads cannot corrupt it. Its key combines the typeface
 * pointer, text, font height, kerning, horizontal scale, area, justification and minimum scale, so
 * any change to these builds a new entry. Entries are never removed.
 */
#include "controls/SwitchParts.h"

#include <map>
#include <mutex>

namespace kelvane::switchParts
{
namespace
{
    void drawLabelGlow (juce::Graphics& g, const juce::Path& label, juce::Colour glow)
    {
        // Pairs of stroke width and alpha, widest and faintest first, so the narrow bright stroke
        // ends on top.
        constexpr std::pair<float, float> strokes[] { { 1.6f, 0.03f }, { 0.85f, 0.07f }, { 0.4f, 0.14f } };
        for (const auto& [width, alpha] : strokes)
        {
            g.setColour (glow.withAlpha (alpha));
            g.strokePath (label, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    juce::Path layOutLabel (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                            juce::Justification justification, float minimumHorizontalScale)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              justification, 1, minimumHorizontalScale);
        juce::Path path;
        glyphs.createPath (path);
        return path;
    }
} // namespace

void drawLeverShadow (juce::Graphics& g, juce::Rectangle<float> lever, float unit)
{
    g.setColour (juce::Colours::black.withAlpha (0.055f));
    // Largest layer first: with unit 1 the spreads are 0.84, 0.56 and 0.28. All layers use the
    // same faint alpha, so the overlaps stack darker toward the lever, offset 0.2 right and 0.75
    // down.
    for (int k = 3; k >= 1; --k)
    {
        const float spread = 0.28f * (float) k * unit;
        g.fillRoundedRectangle (lever.getX() - spread + 0.2f * unit, lever.getY() - spread + 0.75f * unit,
                                juce::jmax (0.0f, 2.0f * spread + lever.getWidth()),
                                juce::jmax (0.0f, 2.0f * spread + lever.getHeight()), 5.7f * unit);
    }
}

// Laying a label out and building its outline is most of a switch's paint, and
// the same few labels are asked for again on every paint: each is built once.
juce::Path labelPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                      juce::Justification justification, float minimumHorizontalScale)
{
    static std::mutex lock;
    static std::map<juce::String, juce::Path> built;
    // The typeface pointer keeps two fonts with equal metrics apart. The numbers are written to
    // four decimals, so values closer than that share an entry.
    const auto key = juce::String::toHexString ((juce::pointer_sized_int) font.getTypefacePtr().get()) + "|" + text + "|"
                   + juce::String (font.getHeight(), 4) + "|" + juce::String (font.getExtraKerningFactor(), 4) + "|"
                   + juce::String (font.getHorizontalScale(), 4) + "|" + area.toString() + "|"
                   + juce::String (justification.getFlags()) + "|" + juce::String (minimumHorizontalScale, 4);
    const std::lock_guard<std::mutex> guard (lock);
    if (const auto found = built.find (key); found != built.end())
        return found->second;
    // The map returns a copy of the cached path, so callers may transform theirs freely.
    return built[key] = layOutLabel (text, font, area, justification, minimumHorizontalScale);
}

void drawLabel (juce::Graphics& g, const juce::Path& label, bool active, juce::Colour activeColour,
                juce::Colour inactiveColour, juce::Colour glow)
{
    if (active)
        drawLabelGlow (g, label, glow);
    g.setColour (active ? activeColour : inactiveColour);
    g.fillPath (label);
}
} // namespace kelvane::switchParts
