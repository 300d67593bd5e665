#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvane
{
// The preset selector. Its menu is its own copy of the item list, so
// choosing the item that is already selected still reports a choice (and
// reloads that preset, dropping the edits made since).
class PresetCombo : public juce::ComboBox
{
public:
    PresetCombo();
    ~PresetCombo() override;

    void showPopup() override;
    // The arrows open the menu rather than load the neighbouring preset at once.
    bool keyPressed (const juce::KeyPress&) override;

    // Adds the presets as items from `firstId` on: one list while it fits the
    // screen, otherwise sub-menus of neighbouring names, each named after the
    // first and last preset it holds.
    void addPresetItems (const juce::StringArray& names, int firstId);

    // Called each time the menu is about to open, so that it lists the
    // preset folders as they are now.
    std::function<void()> onMenuOpening;

    static constexpr int longestSingleList = 64, largestGroup = 32;

private:
    void menuClosed (int result);

    bool popupShowing = false;
};

class PresetDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetDialogLookAndFeel (juce::Colour saveText, juce::Colour focus, juce::Colour focusedOutline,
                             juce::Colour caret, juce::Colour selection);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    const juce::Colour saveTextColour, focusColour;
};

// The dialog that asks for the name of a preset to save: result 1 saves,
// result 0 cancels.
class PresetSaveWindow : public juce::AlertWindow
{
public:
    PresetSaveWindow (juce::Component* associated, juce::Colour saveText, juce::Colour focus,
                      juce::Colour focusedOutline, juce::Colour caret, juce::Colour selection);
    ~PresetSaveWindow() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    juce::TextEditor& getNameField() const { return *getTextEditor ("name"); }
    juce::TextButton& getSaveButton() const { return *saveButton; }

    static constexpr int width = 360, height = 178;

private:
    juce::TextButton* findButton (const juce::String& text) const;

    PresetDialogLookAndFeel dialogLook;
    juce::TextButton* cancelButton = nullptr;
    juce::TextButton* saveButton = nullptr;
};
} // namespace kelvane
