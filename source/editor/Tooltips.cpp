/*
 * Looks up tooltip texts by key, balances long text into two lines of similar width, and sizes,
 * places and draws the tip box. makeTooltipLayout serves both getTooltipBounds and drawTooltip, so
 * the box is sized for exactly the text that gets drawn, with the same 7 and 5 unit padding. The
 * tooltip window gives no tip while a modal component blocks the target or a mouse button is down,
 * and prefers a text stored in the component's properties.
 */
#include "editor/Tooltips.h"

#include <cmath>
#include <limits>
#include <map>

namespace kelvane_ui
{
namespace
{
    constexpr float fontHeight = 12.0f;
    constexpr float oneLineWidth = 190.0f;

    // Width of words [from, to) joined by single spaces, measured in the tooltip font.
    float textWidth (const juce::StringArray& words, int from, int to)
    {
        juce::StringArray part;
        for (int i = from; i < to; ++i)
            part.add (words[i]);
        return juce::Font (fontHeight).getStringWidthFloat (part.joinIntoString (" "));
    }
} // namespace

juce::String tooltipText (const juce::String& key)
{
    // Unknown keys give an empty string.
    static const std::map<juce::String, juce::String> table {
        { "freeze", "Freezes delay" },
        { "sat", "Saturation" },
        { "ring", "Ring modulation" },
        { "jitter", "Adds slowly shifting echoes to the locked sound" },
        { "lockTimeOffset", "Adjusts locked loop time" },
        { "duck", "Sidechain" },
        { "scSource", "Envelope source for DUCK and ENV" },
        { "filterEnv", "Envelope movement cutoff" },
        { "muteSource", "Mutes source signal" },
    };
    const auto found = table.find (key);
    return found == table.end() ? juce::String() : found->second;
}

juce::String balanceTooltipText (const juce::String& text)
{
    juce::StringArray words;
    // Any run of spaces, tabs or line breaks becomes a single space.
    words.addTokens (text, " \r\n\t", {});
    words.removeEmptyStrings();
    const auto joined = words.joinIntoString (" ");
    const int count = words.size();
    if (count <= 1)
        return joined;
    // Short text stays on one line unless it contained a line break; a break forces the split
    // below, at the point chosen there rather than where it was typed.
    if (! text.containsChar ('\n') && juce::Font (fontHeight).getStringWidthFloat (joined) <= oneLineWidth)
        return joined;

    int bestSplit = 1;
    float bestDifference = std::numeric_limits<float>::max();
    // Tries every word boundary and keeps the one where the two lines' widths differ least; on a
    // tie the earlier split wins because the test is strict.
    for (int k = 1; k < count; ++k)
    {
        const float difference = std::abs (textWidth (words, 0, k) - textWidth (words, k, count));
        if (difference < bestDifference)
        {
            bestDifference = difference;
            bestSplit = k;
        }
    }
    juce::StringArray first, rest;
    first.addArray (words, 0, bestSplit);
    rest.addArray (words, bestSplit);
    return first.joinIntoString (" ") + "\n" + rest.joinIntoString (" ");
}

// The box is 210 wide unless a balanced line needs more: wrapping the two
// halves of a long tip again would leave four ragged lines.
juce::TextLayout makeTooltipLayout (const juce::String& text)
{
    const auto balanced = balanceTooltipText (text);
    float widest = 0.0f;
    for (const auto& line : juce::StringArray::fromLines (balanced))
        widest = juce::jmax (widest, juce::Font (fontHeight).getStringWidthFloat (line));

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (balanced, juce::Font (fontHeight), juce::Colour (0xffc8cdcf));
    juce::TextLayout layout;
    layout.createLayout (attributed, juce::jmax (210.0f, std::ceil (widest) + 1.0f));
    return layout;
}

TooltipWindow::TooltipWindow (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
{
}

TooltipWindow::~TooltipWindow() = default;

juce::String TooltipWindow::getTipFor (juce::Component& component)
{
    // The buttons as the framework has tracked them: asking the display server
    // instead would overwrite that tracking, and a drag under way could then
    // end early when its next movement arrives.
    if (component.isCurrentlyBlockedByAnotherModalComponent()
        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};
    // A text stored under tooltipProperty overrides the component's own tooltip.
    if (const auto* property = component.getProperties().getVarPointer (tooltipProperty))
        return property->toString();
    return juce::TooltipWindow::getTipFor (component);
}

juce::Rectangle<int> TooltipStyle::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                                     juce::Rectangle<int> parentArea)
{
    const auto layout = makeTooltipLayout (tipText);
    // Layout size plus 7 on each side and 5 above and below, matching the padding drawTooltip
    // draws into.
    const int w = (int) std::ceil (layout.getWidth() + 14.0f);
    const int h = (int) std::ceil (layout.getHeight() + 10.0f);
    // Placed 12 right and 18 below the cursor, clamped into the parent area: in an area 0 to 1000
    // wide a 230-wide box at cursor x = 900 moves to 770. A box larger than the area starts at its
    // edge and is cut to its size.
    const int x = juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (0, parentArea.getWidth() - w), screenPosition.x + 12);
    const int y = juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (0, parentArea.getHeight() - h), screenPosition.y + 18);
    return { x, y, juce::jmin (w, parentArea.getWidth()), juce::jmin (h, parentArea.getHeight()) };
}

void TooltipStyle::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Inset half a pixel so the 1-pixel outline falls on whole pixels.
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (juce::Colour (0xff222628));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0xff41474a));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    makeTooltipLayout (text).draw (g, { 7.0f, 5.0f, (float) width - 14.0f, (float) height - 10.0f });
}
} // namespace kelvane_ui
