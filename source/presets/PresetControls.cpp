/*
 * PresetCombo opens its own asynchronous copy of the combo's menu, ticks the selected item, and
 * reports every choice through menuClosed and onChange, even one that leaves the id unchanged;
 * addPresetItems splits long lists into evenly sized sub-menus. PresetDialogLookAndFeel paints
 * dark rounded buttons and text fields. PresetSaveWindow builds a name field with Cancel (0) and
 * Save (1), enables Save only for a non-blank name, and turns Escape and Return into the modal
 * result.
 */
#include "presets/PresetControls.h"

namespace kelvane
{
PresetCombo::PresetCombo() = default;

PresetCombo::~PresetCombo() = default;

void PresetCombo::showPopup()
{
    // popupShowing stays set from here until menuClosed, so a request made while the menu is up
    // does nothing.
    if (! isEnabled() || popupShowing)
        return;

    if (! isPopupActive())
    {
        // The combo's own Return handling marks the menu active and comes back here.
        juce::ComboBox::keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Returning here keeps this call from opening a second menu once the combo's own path
        // calls back.
        return;
    }

    if (onMenuOpening)
        onMenuOpening();
    popupShowing = true;
    // A copy, so the ticks and look-and-feel set below never touch the combo's own items.
    auto menu = *getRootMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    const int selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
    {
        auto& item = items.getItem();
        // Only the selected id is ticked; id 0, which getSelectedId gives when nothing is
        // selected, never is.
        item.isTicked = item.itemID != 0 && item.itemID == selected;
    }

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (juce::jmax (160, getWidth()))
                             .withInitiallySelectedItem (selected)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    // The SafePointer becomes null if the combo is deleted while the menu is open, and the result
    // is then dropped.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<PresetCombo> (this)] (int result)
    {
        if (safeThis != nullptr)
            safeThis->menuClosed (result);
    });
}

bool PresetCombo::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        showPopup();
        // Consuming the key keeps the base class from stepping to a neighbouring item.
        return true;
    }
    return juce::ComboBox::keyPressed (key);
}

void PresetCombo::addPresetItems (const juce::StringArray& names, int firstId)
{
    if (names.size() <= longestSingleList)
    {
        for (int i = 0; i < names.size(); ++i)
            addItem (names[i], firstId + i);
        return;
    }
    // Group count first, then an even share: 100 names give (100 + 31) / 32 = 4 groups of (100 +
    // 3) / 4 = 25, not 32, 32, 32 and 4.
    const int groups = (names.size() + largestGroup - 1) / largestGroup;
    const int perGroup = (names.size() + groups - 1) / groups;
    for (int first = 0; first < names.size(); first += perGroup)
    {
        const int last = juce::jmin (names.size(), first + perGroup) - 1;
        juce::PopupMenu group;
        // Ids stay firstId + index whatever the grouping, the same as in the flat list.
        for (int i = first; i <= last; ++i)
            group.addItem (firstId + i, names[i]);
        // Each sub-menu is titled with its first and last names joined by a separator.
        getRootMenu()->addSubMenu (names[first] + juce::String::fromUTF8 (" \xe2\x80\x93 ") + names[last], group);
    }
}

void PresetCombo::menuClosed (int result)
{
    popupShowing = false;
    hidePopup();
    // 0 means the menu closed without a choice.
    if (result == 0)
        return;
    // onChange is called here directly rather than through the combo's notification, which would
    // not fire when the chosen id equals the current one.
    setSelectedId (result, juce::dontSendNotification);
    if (onChange)
        onChange();
}

PresetDialogLookAndFeel::PresetDialogLookAndFeel (juce::Colour saveText, juce::Colour focus, juce::Colour focusedOutline,
                                                  juce::Colour caret, juce::Colour selection)
    : saveTextColour (saveText), focusColour (focus)
{
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff15191b));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffd5d8da));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff4a5053));
    setColour (juce::TextEditor::focusedOutlineColourId, focusedOutline);
    setColour (juce::TextEditor::highlightColourId, selection);
    setColour (juce::CaretComponent::caretColourId, caret);
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffbfc5c8));
}

// The button's own background colour is ignored: three shades for pressed, hovered and idle, and a
// focus-coloured outline while the button has the keyboard focus.
void PresetDialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool highlighted, bool down)
{
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (down ? 0xff15191b : highlighted ? 0xff2a3033 : 0xff222729));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (button.hasKeyboardFocus (false) ? focusColour : juce::Colour (0xff454c50));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

juce::Font PresetDialogLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (12.0f);
}

namespace
{
    juce::Rectangle<float> fieldBox (int width, int height)
    {
        // Inset by half a pixel so a 1-pixel stroke lies on pixel centres and the fill and outline
        // share one rounded box.
        return { 0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f };
    }
} // namespace

void PresetDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    g.setColour (field.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (fieldBox (width, height), 3.0f);
}

void PresetDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    // hasKeyboardFocus (true) also counts focus held by the editor's children.
    g.setColour (field.findColour (field.hasKeyboardFocus (true) ? juce::TextEditor::focusedOutlineColourId
                                                                 : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (fieldBox (width, height), 3.0f, 1.0f);
}

PresetSaveWindow::PresetSaveWindow (juce::Component* associated, juce::Colour saveText, juce::Colour focus,
                                    juce::Colour focusedOutline, juce::Colour caret, juce::Colour selection)
    : juce::AlertWindow ("Save preset", {}, juce::MessageBoxIconType::NoIcon, associated),
      dialogLook (saveText, focus, focusedOutline, caret, selection)
{
    // The destructor resets this before dialogLook, a member, is destroyed ahead of the
    // AlertWindow base.
    setLookAndFeel (&dialogLook);
    addTextEditor ("name", {}, {}, false);
    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    // Buttons are found by their text, so these lookups must follow addButton and use the same
    // labels.
    cancelButton = findButton ("Cancel");
    saveButton = findButton ("Save");
    saveButton->setColour (juce::TextButton::textColourOffId, dialogLook.saveTextColour);
    saveButton->setEnabled (false);

    auto& field = getNameField();
    // The alert window gives its fields the outline of its combo boxes and its
    // buttons the first place in the focus order: the field takes the dialog's
    // own outline and, as the first control, the keyboard focus when it opens.
    field.removeColour (juce::TextEditor::outlineColourId);
    field.setExplicitFocusOrder (1);
    field.setFont (juce::Font (12.0f));
    field.setIndents (8, 6);
    field.setTitle ("Preset name");
    // Whitespace-only names keep Save disabled.
    field.onTextChange = [this] { saveButton->setEnabled (getNameField().getText().trim().isNotEmpty()); };
    // Return and Escape typed in the field go to the window's keyPressed, giving the same results
    // as the buttons' shortcut keys.
    field.onReturnKey = [this] { keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); };
    field.onEscapeKey = [this] { keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };

    setSize (width, height);
    // Called directly because setSize calls resized only when the size actually changes.
    resized();
    if (associated != nullptr)
        centreAroundComponent (associated, width, height);
}

PresetSaveWindow::~PresetSaveWindow()
{
    setLookAndFeel (nullptr);
}

juce::TextButton* PresetSaveWindow::findButton (const juce::String& text) const
{
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    // No button has that text: debug builds stop here, others get null.
    jassertfalse;
    return nullptr;
}

void PresetSaveWindow::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xff1c2022));
    g.fillRoundedRectangle (r, 5.0f);
    {
        // The header (34 px) and footer (52 px) bands are clipped to the rounded shape so the
        // corners stay round; the saved state drops that clip before the border is drawn on top.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path rounded;
        rounded.addRoundedRectangle (r, 5.0f);
        g.reduceClipRegion (rounded);
        g.setColour (juce::Colour (0xff23282b));
        g.fillRect (0.0f, 0.0f, w, 34.0f);
        g.setColour (juce::Colour (0xff191d1f));
        g.fillRect (0.0f, h - 52.0f, w, 52.0f);
        g.setColour (juce::Colour (0xff41484c));
        g.drawHorizontalLine (34, 0.0f, w);
        g.drawHorizontalLine ((int) (h - 52.0f), 0.0f, w);
        g.setColour (juce::Colour (0xffbfc5c8));
        g.setFont (juce::Font (14.0f));
        g.drawText ("Save preset", juce::Rectangle<float> (16.0f, 0.0f, w - 32.0f, 34.0f), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xffa6aeb2));
        g.setFont (juce::Font (12.0f));
        g.drawText ("Name", juce::Rectangle<float> (20.0f, 48.0f, w - 40.0f, 19.0f), juce::Justification::centredLeft, true);
    }
    g.setColour (juce::Colour (0xff535b5f));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
}

bool PresetSaveWindow::keyPressed (const juce::KeyPress& key)
{
    // Escape always cancels with result 0.
    if (key == juce::KeyPress::escapeKey)
    {
        exitModalState (0);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        // Return saves only while Save is enabled, yet is consumed either way so the base class
        // does not act on it.
        if (saveButton->isEnabled())
            exitModalState (1);
        return true;
    }
    return juce::AlertWindow::keyPressed (key);
}

void PresetSaveWindow::resized()
{
    const int w = getWidth(), h = getHeight();
    // cancelButton and saveButton stay null until the constructor finds them, so a resize before
    // then skips them.
    if (auto* field = getTextEditor ("name"))
        field->setBounds (20, 74, w - 40, 30);
    if (cancelButton != nullptr)
        cancelButton->setBounds (w - 172, h - 40, 72, 28);
    if (saveButton != nullptr)
        saveButton->setBounds (w - 88, h - 40, 72, 28);
}
} // namespace kelvane
