// The base look, the preset-bar combo look with its popup menu, and the bar
// segment painter, drawn into images.

#include "ImageHelpers.h"

#include "look/BarComboLookAndFeel.h"
#include "look/BarSegment.h"
#include "look/Palette.h"

#include <gtest/gtest.h>

using testimages::inkBounds;
using testimages::paint;

TEST (LookAndFeel, UsesGeistMonoForEverythingWithoutAFaceOfItsOwn)
{
    // Both faces must load before any font lookup below; the medium face reports the style name
    // "Medium".
    kelvane::LookAndFeel look;
    ASSERT_NE (look.regularTypeface, nullptr);
    ASSERT_NE (look.mediumTypeface, nullptr);
    EXPECT_EQ (look.mediumTypeface->getStyle(), "Medium");

    // A plain 12-point font names no typeface, so this checks the face that the look supplies by
    // default.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (12.0f))->getName(), "Geist Mono");

    juce::Label label;
    label.setFont (juce::Font (17.0f));
    // The label font keeps the height set on the label (17) and swaps only the face.
    const auto font = look.getLabelFont (label);
    EXPECT_EQ (font.getTypefaceName(), "Geist Mono");
    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
}

TEST (LookAndFeel, GivesStockWidgetsTheSkinColours)
{
    kelvane::LookAndFeel look;
    juce::Slider slider;
    juce::TextEditor editor;
    // Colours are looked up through the component's look-and-feel, so each widget must be attached
    // before findColour.
    slider.setLookAndFeel (&look);
    editor.setLookAndFeel (&look);

    EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), kelvane::palette::textPrimary);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), kelvane::palette::well);
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), kelvane::palette::accent);
    // Popup-menu and tooltip colours are read from the look itself, since no component is attached
    // for them.
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), kelvane::palette::background);
    EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), kelvane::palette::surface);

    // Detaching here means neither widget still refers to the look when the test ends.
    slider.setLookAndFeel (nullptr);
    editor.setLookAndFeel (nullptr);
}

TEST (BarComboLookAndFeel, IdealPopupItemSizesClampTo160And360)
{
    kelvane::BarComboLookAndFeel look;
    // The separator gets height 8 and the text rows get 23. Width is clamped to the range [160,
    // 360], so "Init" rises to 160 and the long name falls to 360.
    const struct { const char* text; bool separator; int width, height; } cases[] {
        { "Init", false, 160, 23 },
        { "", true, 160, 8 },
        { "A preset name long enough to need far more than three hundred and twelve pixels of menu", false, 360, 23 },
    };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        // The standard height passed is 40, yet the expected height stays 23, so that argument
        // does not set the row height.
        look.getIdealPopupMenuItemSize (c.text, c.separator, 40, width, height);
        EXPECT_EQ (width, c.width) << c.text;
        EXPECT_EQ (height, c.height) << c.text;
    }

    // In between, the width follows the text plus 48.
    const juce::String medium ("Tape Shimmer Long Wide");
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (look.getPopupMenuFont(), medium, 0, 0);
    // The bounding box includes whitespace, and its width is rounded up to whole pixels to match
    // the integer width that the look returns.
    const auto textWidth = (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    // These guards keep the sample text strictly between both clamps, so the check below tests the
    // plus-48 rule and not a bound.
    ASSERT_GT (textWidth + 48, 160);
    ASSERT_LT (textWidth + 48, 360);
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize (medium, false, 23, width, height);
    EXPECT_EQ (width, textWidth + 48);
}

TEST (BarComboLookAndFeel, PopupItemGivesTheArrowThenTheShortcutThenTheText)
{
    kelvane::BarComboLookAndFeel look;
    const juce::Colour white (juce::Colours::white);

    // w = 100, icon column 21: text starts at 31 and has 79; the arrow takes
    // [96, 110), the shortcut up to 55 of what is left, [41, 96).
    const auto item = paint (140, 23, [&] (juce::Graphics& g)
    {
        // The flags are: not a separator, active, not highlighted, not ticked, and with a submenu.
        // The submenu flag is what draws the arrow. The image is 140 wide, so any ink past the
        // item shows up.
        look.drawPopupMenuItem (g, { 0, 0, 120, 23 }, false, true, false, false, true,
                                "A long preset name", "Ctrl+1", nullptr, &white);
    });

    EXPECT_FALSE (inkBounds (item, { 96, 0, 14, 23 }).isEmpty());
    const auto shortcut = inkBounds (item, { 41, 0, 55, 23 });
    EXPECT_FALSE (shortcut.isEmpty());
    EXPECT_LE (shortcut.getRight(), 96);
    EXPECT_FALSE (inkBounds (item, { 31, 0, 10, 23 }).isEmpty());
    // With no tick and no icon, the columns left of the text stay blank.
    EXPECT_TRUE (inkBounds (item, { 0, 0, 30, 23 }).isEmpty());
    EXPECT_TRUE (inkBounds (item, { 110, 0, 30, 23 }).isEmpty());
}

TEST (BarComboLookAndFeel, PopupOptionsUseOneColumnOfFixedHeightRows)
{
    kelvane::BarComboLookAndFeel look;
    juce::ComboBox box;
    juce::Label label;
    box.setSize (120, 27);
    box.addItem ("Init", 1);
    box.addItem ("Other", 7);
    box.setSelectedId (7, juce::dontSendNotification);

    // The combo is 120 wide, so the minimum width comes from the 160 floor. At 240 wide, the
    // combo's own width wins.
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 160);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 23);
    // Both checks use the item ID 7, not its index 1, so the selected "Other" row is scrolled into
    // view and highlighted.
    EXPECT_EQ (options.getItemThatMustBeVisible(), 7);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 7);

    box.setSize (240, 27);
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (box, label).getMinimumWidth(), 240);
}

TEST (BarComboLookAndFeel, ComboNarrowerThanTheCapDrawsOnlyTheCap)
{
    kelvane::BarComboLookAndFeel look;
    juce::ComboBox box;
    box.setSize (30, 27);
    // The combo is only 30 wide but is painted into a 60-wide image, so any spill to the right
    // would show.
    const auto image = paint (60, 27, [&] (juce::Graphics& g) { look.drawComboBox (g, 30, 27, false, 0, 0, 30, 27, box); });

    // At x = 20 the pixel inside the cap is fully opaque.
    EXPECT_EQ (image.getPixelAt (20, 13).getAlpha(), 255);
    EXPECT_TRUE (inkBounds (image, { 38, 0, 22, 27 }).isEmpty());
}

TEST (BarComboLookAndFeel, NothingSelectedTextIsDrawnInTheLabelArea)
{
    kelvane::BarComboLookAndFeel look;
    juce::ComboBox box;
    box.setSize (200, 27);
    box.setTextWhenNothingSelected ("No preset");
    juce::Label label;
    look.positionComboBoxText (box, label);
    // With a 200-wide combo, the label starts at 47 and is 149 wide, ending at 196 and leaving 4
    // pixels on the right.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (47, 0, 149, 27));

    const auto image = paint (200, 27, [&] (juce::Graphics& g) { look.drawComboBoxTextWhenNothingSelected (g, box, label); });
    const auto ink = inkBounds (image);
    ASSERT_FALSE (ink.isEmpty());
    // The placeholder ink must not start left of the label's x of 47.
    EXPECT_GE (ink.getX(), 47);
}

TEST (BarSegment, EndFlagsChooseRoundedEndsOrJoints)
{
    // Square joints on both sides: corners filled, a divider on the right and
    // a faint highlight on the left. Rounded on both: a pill with neither.
    const auto square = paint (30, 27, [] (juce::Graphics& g) { kelvane::drawBarSegment (g, { 0, 0, 30, 27 }, 4.8f, false, false, false); });
    const auto pill = paint (30, 27, [] (juce::Graphics& g) { kelvane::drawBarSegment (g, { 0, 0, 30, 27 }, 4.8f, true, true, false); });

    EXPECT_EQ (square.getPixelAt (0, 0).getAlpha(), 255);
    // The far corner is only required to reach alpha 250, not a strict 255.
    EXPECT_GE (square.getPixelAt (29, 26).getAlpha(), 250);
    EXPECT_EQ (square.getPixelAt (29, 13), kelvane::palette::divider);
    // The left highlight makes column 0 brighter than column 1 on the same row.
    EXPECT_GT (square.getPixelAt (0, 13).getBrightness(), square.getPixelAt (1, 13).getBrightness());

    EXPECT_EQ (pill.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (pill.getPixelAt (29, 26).getAlpha(), 0);
    EXPECT_NE (pill.getPixelAt (29, 13), kelvane::palette::divider);

    // The left end is rounded and the right end is a square joint. Only the left corner is clear,
    // and the divider still appears on the right.
    const auto leftEnd = paint (30, 27, [] (juce::Graphics& g) { kelvane::drawBarSegment (g, { 0, 0, 30, 27 }, 4.8f, true, false, false); });
    EXPECT_EQ (leftEnd.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GE (leftEnd.getPixelAt (29, 0).getAlpha(), 250);
    EXPECT_EQ (leftEnd.getPixelAt (29, 13), kelvane::palette::divider);
}

TEST (BarSegment, ActiveShadingIsDarker)
{
    const auto open = paint (30, 27, [] (juce::Graphics& g) { kelvane::drawBarSegment (g, { 0, 0, 30, 27 }, 4.8f, true, true, true); });
    const auto closed = paint (30, 27, [] (juce::Graphics& g) { kelvane::drawBarSegment (g, { 0, 0, 30, 27 }, 4.8f, true, true, false); });
    // Both segments are identical pills except for the last flag. They are sampled at the same
    // point, centred across and in the upper half.
    EXPECT_LT (open.getPixelAt (15, 8).getBrightness(), closed.getPixelAt (15, 8).getBrightness());
}
