/*
 * Builds the editor's base look: both embedded Geist Mono faces come from one function-local cache
 * shared by every instance, the regular face becomes the default sans-serif face, and the
 * constructor copies a table of palette colours onto stock widget colour ids. Label fonts are then
 * rebuilt in the regular face, keeping only each label's own height.
 */
#include "look/LookAndFeel.h"

#include "look/Palette.h"

#include <FontData.h>

namespace kelvane
{
namespace
{
// Every look of every editor shares the two parsed faces: an editor has
// several looks, and parsing a font file is not cheap.
const juce::Typeface::Ptr& geistMono (bool medium)
{
    // Function-local statics are initialised once, on the first call and thread-safely, so later
    // calls and every other look get the same two typeface pointers.
    static const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (FontData::GeistMonoRegular_ttf,
                                                                                        FontData::GeistMonoRegular_ttfSize);
    static const juce::Typeface::Ptr mediumFace = juce::Typeface::createSystemTypefaceFor (FontData::GeistMonoMedium_ttf,
                                                                                           FontData::GeistMonoMedium_ttfSize);
    return medium ? mediumFace : regular;
}
} // namespace

// Both members share the cached faces, so constructing several looks parses each font file only
// once.
LookAndFeel::LookAndFeel()
    : regularTypeface (geistMono (false)),
      mediumTypeface (geistMono (true))
{
    // Any font that asks for the default sans-serif face, including the stock widgets' fonts, then
    // renders in the regular Geist Mono face.
    setDefaultSansSerifTypeface (regularTypeface);

    // Every id appears once, so the order of rows does not matter; a repeated id would keep its
    // last colour, since setColour overwrites.
    const std::pair<int, juce::Colour> skinColours[] {
        { juce::Label::textColourId,                          palette::textMuted },
        { juce::Slider::textBoxTextColourId,                  palette::textPrimary },
        { juce::ComboBox::backgroundColourId,                 palette::surface },
        { juce::ComboBox::textColourId,                       palette::textMuted },
        { juce::ComboBox::outlineColourId,                    palette::outline },
        { juce::ComboBox::arrowColourId,                      palette::textMuted },
        { juce::PopupMenu::backgroundColourId,                palette::surface },
        { juce::PopupMenu::textColourId,                      palette::textPrimary },
        { juce::PopupMenu::highlightedBackgroundColourId,     palette::accent },
        { juce::PopupMenu::highlightedTextColourId,           palette::background },
        { juce::TooltipWindow::backgroundColourId,            palette::surface },
        { juce::TooltipWindow::textColourId,                  palette::textPrimary },
        { juce::AlertWindow::backgroundColourId,              palette::surface },
        { juce::AlertWindow::textColourId,                    palette::textPrimary },
        { juce::AlertWindow::outlineColourId,                 palette::outline },
        { juce::TextEditor::backgroundColourId,               palette::well },
        { juce::TextEditor::textColourId,                     palette::textPrimary },
        { juce::TextEditor::outlineColourId,                  palette::outline },
        { juce::TextEditor::focusedOutlineColourId,           palette::accent },
        { juce::TextButton::buttonColourId,                   palette::surface },
        { juce::TextButton::textColourOffId,                  palette::textPrimary },
    };

    for (const auto& [id, colour] : skinColours)
        setColour (id, colour);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Only the height is carried over from the label's font; any style set on it is dropped. For
    // example, a 14-unit bold label draws at 14 units in the regular face.
    return juce::Font (regularTypeface).withHeight (label.getFont().getHeight());
}
} // namespace kelvane
