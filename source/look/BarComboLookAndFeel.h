/*
 * Declares the look and feel for the preset selector, overriding the popup menu and combo box
 * drawing of LookAndFeel. Its public colours and rounding flag can be set on each instance before
 * painting.
 */
#pragma once

#include "look/LookAndFeel.h"

namespace kelvane
{
// The preset selector: a bar-segment cap with a chevron followed by a flat
// field, and a dark popup menu with an amber tick for the current item.
class BarComboLookAndFeel : public LookAndFeel
{
public:
    BarComboLookAndFeel() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    // Colours for the tick mark, the highlighted row, and the row of the current item when it is
    // not highlighted.
    juce::Colour tickColour { 0xffe8b35e };
    juce::Colour highlightColour { 0xff39362f };
    juce::Colour tickedRowColour { 0xff292a27 };
    // When false, the cap's left end is drawn square, to join a neighbouring segment.
    bool roundedLeftEnd = true;

    // Width of the chevron cap. The field and the label start after it.
    static constexpr float capWidth = 38.0f;
    // Row height shared by the popup options and the ideal item size, so both agree.
    static constexpr int itemHeight = 23;
};
} // namespace kelvane
