/*
 * Draws the preset selector combo box and its popup menu. drawComboBox paints a bar-segment cap
 * with a chevron, followed by a flat field. positionComboBoxText places the label over the field,
 * past the cap. getOptionsForComboBoxPopupMenu opens the menu on the selected item with rows of
 * itemHeight, the same height getIdealPopupMenuItemSize reports, so measured rows and drawn rows
 * agree. One popup font serves the menu items, the combo text and labels.
 */
#include "look/BarComboLookAndFeel.h"

#include "look/BarSegment.h"
#include "look/Palette.h"

namespace kelvane
{
namespace
{
    const juce::Colour fieldFace { 0xff1c2022 };
    const juce::Colour popupOutline { 0xff50575b };
    const juce::Colour separatorColour { 0xff3b4246 };

    constexpr float barCorner = 4.8f;

    // The first point is dereferenced unconditionally, so at least one point is needed; callers
    // here pass three. Joints are curved and ends rounded.
    void strokePolyline (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float thickness)
    {
        juce::Path line;
        line.startNewSubPath (*points.begin());
        for (auto it = points.begin() + 1; it != points.end(); ++it)
            line.lineTo (*it);
        g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

void BarComboLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (fieldFace);
    g.setColour (popupOutline);
    // The rectangle is offset by half a pixel and shrunk by one, so the one-pixel outline falls
    // inside the bounds instead of being half clipped.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

void BarComboLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                             bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // The separator is centred vertically and inset 10 pixels from each side.
        const int y = area.getY() + area.getHeight() / 2;
        g.setColour (separatorColour);
        g.drawLine ((float) (area.getX() + 10), (float) y, (float) (area.getRight() - 10), (float) y);
        return;
    }

    // The highlight colour wins when an item is both highlighted and ticked. The fill is inset 2
    // pixels on each side.
    if (isHighlighted || isTicked)
    {
        g.setColour (isHighlighted ? highlightColour : tickedRowColour);
        g.fillRect (area.getX() + 2, area.getY(), juce::jmax (area.getWidth() - 4, 0), juce::jmax (area.getHeight(), 0));
    }

    // Layout: a 10-pixel margin on each side leaves w, and the first 21 pixels of w form the tick
    // or icon column. For a 200-wide row, w = 180, iconW = 21, textX = x + 31 and textW = 159.
    const int w = juce::jmax (area.getWidth() - 20, 0);
    const int h = juce::jmax (area.getHeight(), 0);
    const int iconW = juce::jmin (21, w);
    const int textX = area.getX() + iconW + 10;
    int textW = w - iconW;

    // The tick takes the icon's place, so a ticked item's icon is not drawn.
    if (isTicked)
    {
        const auto cx = (float) (area.getX() + 10 + iconW / 2);
        const auto cy = (float) (area.getY() + h / 2);
        g.setColour (tickColour);
        strokePolyline (g, { { cx - 5, cy }, { cx - 1, cy + 4 }, { cx + 6, cy - 4 } }, 1.7f);
    }
    else if (icon != nullptr)
    {
        // The icon sits 3 pixels inside the column (10 margin + 3) on every side.
        const juce::Rectangle<int> iconArea (area.getX() + 13, area.getY() + 3,
                                             juce::jmax (iconW - 6, 0), juce::jmax (h - 6, 0));
        // Inactive items are dimmed to 40 %, the same factor used for their text.
        icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred, isActive ? 1.0f : 0.4f);
    }

    const auto colour = textColour != nullptr ? *textColour : palette::textMuted;
    g.setFont (getPopupMenuFont());
    g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.4f));

    // The submenu arrow, then the shortcut, take their room from the right end of the text column.
    // Each is capped by the remaining width, so textW never goes negative and the item text is
    // clipped to what is left.
    if (hasSubMenu)
    {
        const int aw = juce::jmin (14, textW);
        g.drawText (">", textX + textW - aw, area.getY(), aw, h, juce::Justification::centred, true);
        textW -= aw;
    }

    if (shortcutKeyText.isNotEmpty())
    {
        const int sw = juce::jmin (55, textW);
        g.drawText (shortcutKeyText, textX + textW - sw, area.getY(), sw, h, juce::Justification::centredRight, true);
        textW -= sw;
    }

    g.drawText (text, textX, area.getY(), textW, h, juce::Justification::centredLeft, true);
}

juce::Font BarComboLookAndFeel::getPopupMenuFont()
{
    return juce::Font (regularTypeface).withHeight (10.5f).withExtraKerningFactor (0.035f);
}

void BarComboLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                     int& idealWidth, int& idealHeight)
{
    // Separators are 8 pixels tall, and every other item uses the same itemHeight the popup
    // options set.
    idealHeight = isSeparator ? 8 : itemHeight;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (getPopupMenuFont(), text, 0.0f, 0.0f);
    // The text is measured in the font it is drawn with. Adding 48 leaves room for margins and the
    // icon column, and the result is clamped to 160..360: 100 pixels of text gives 148, raised to
    // 160.
    const auto textWidth = (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    idealWidth = juce::jlimit (160, 360, textWidth + 48);
}

void BarComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                        int, int, int, int, juce::ComboBox& box)
{
    // While the popup is open, the cap is drawn pressed and the chevron switches to the accent
    // colour.
    const bool open = box.isPopupActive();
    const auto h = (float) height;

    // The cap's right end is never rounded because it meets the field; its left end follows
    // roundedLeftEnd.
    drawBarSegment (g, { 0.0f, 0.0f, capWidth, h }, barCorner, roundedLeftEnd, false, open);

    const float fw = juce::jmax ((float) width - capWidth, 0.0f);
    // The face is inset 0.6 from the top and bottom so the well colour shows as a thin rim. For
    // height 24, fh = 22.8.
    const float fh = juce::jmax (juce::jmax (h - 0.6f, 0.0f) - 0.6f, 0.0f);
    g.setColour (palette::well);
    g.fillRect (capWidth, 0.0f, fw, h);
    g.setColour (fieldFace);
    g.fillRect (capWidth, 0.6f, fw, fh);

    const float lineY = fh + 0.6f - 0.5f;
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawLine (capWidth, lineY, capWidth + fw, lineY, 0.6f);

    g.setColour (palette::divider);
    // A one-pixel divider closes the field's right edge.
    g.fillRect (capWidth + fw - 1.0f, 0.6f, 1.0f, fh);

    const float c = h * 0.5f;
    g.setColour (open ? palette::accent : palette::textMuted);
    // The chevron sits at fixed positions inside the 38-wide cap, centred near x = 19.
    strokePolyline (g, { { 15.4f, c - 1.8f }, { 19.0f, c + 1.8f }, { 22.6f, c - 1.8f } }, 1.34f);
}

juce::Font BarComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getPopupMenuFont();
}

juce::Font BarComboLookAndFeel::getLabelFont (juce::Label&)
{
    return getPopupMenuFont();
}

void BarComboLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts at 47, clear of the 38-pixel cap, and stops 4 pixels short of the right
    // edge.
    label.setBounds (47, 0, box.getWidth() - 51, box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options BarComboLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (juce::jmax (160, box.getWidth()))
        .withMaximumNumColumns (1)
        .withStandardItemHeight (itemHeight);
}

void BarComboLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // The alpha is forced to full so the placeholder is not faded.
    g.setColour (box.findColour (juce::ComboBox::textColourId).withAlpha (1.0f));
    g.setFont (getComboBoxFont (box));
    // The placeholder is drawn in the label's area minus its border, using the label's
    // justification.
    const auto area = label.getBorderSize().subtractedFrom (label.getBounds());
    g.drawText (box.getTextWhenNothingSelected(), area, label.getJustificationType(), true);
}
} // namespace kelvane
