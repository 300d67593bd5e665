#pragma once

#include "controls/BypassChip.h"
#include "controls/DualModeKnob.h"
#include "controls/EnvelopeSlider.h"
#include "controls/IconButton.h"
#include "controls/InputTrimControl.h"
#include "controls/LedToggle.h"
#include "controls/LockTimeHandle.h"
#include "controls/NaturalAmberLockButton.h"
#include "controls/ThreePositionSwitch.h"
#include "controls/ToggleSwitch.h"
#include "controls/UserSlider.h"
#include "displays/BufferVisualizer.h"
#include "displays/FilterCurve.h"
#include "editor/PanelPainting.h"
#include "look/BarComboLookAndFeel.h"
#include "look/CarvedLayer.h"
#include "look/CarvedLogo.h"
#include "look/GraphiteKnobLookAndFeel.h"
#include "look/LookAndFeel.h"
#include "presets/PresetControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class DelayProcessor;

// The whole 495 x 457 panel: builds, binds and places every control, paints
// what is not a control, and keeps the displays, meters, preset name and
// parameter readout up to date 30 times a second.
class KelvaneContent : public juce::Component, private juce::Timer
{
public:
    explicit KelvaneContent (DelayProcessor& processor);
    ~KelvaneContent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void updateScreenReadout();
    void showValueEntry (juce::RangedAudioParameter& parameter, juce::Component& requester);
    void refreshPresetList (const juce::String& name);
    void showSavePresetWindow();
    void showPresetMessage (const juce::String& message);
    void registerDialog (juce::Component* dialog);
    void closeAllDialogs();
    void undo();

    // The menu a choice parameter offers for value entry, and what choosing an item does.
    juce::PopupMenu makeChoiceMenu (juce::AudioParameterChoice& parameter);
    void chooseValue (juce::AudioParameterChoice& parameter, int index);

    // One timer step, callable directly so a host-less caller can advance the panel.
    void timerCallback() override;

    // What the tests and the picture tools look at.
    const juce::String& getScreenParameter() const { return screenParameter; }
    const juce::Image& getKnobShadowLayer() const { return knobShadowLayer; }
    const std::array<MeterChannel, 2>& getInputMeters() const { return inputMeters; }
    juce::TextEditor& getValueEditor() { return valueEditor; }
    const juce::Label& getValueEntryHint() const { return valueEntryHint; }
    juce::Component* getSaveWindow() const { return saveWindow.getComponent(); }

    static constexpr int designWidth = 495;
    static constexpr int designHeight = 457;
    // The scale of the editor's first window, the size its drags were tuned at.
    static constexpr float defaultScale = 1.2f;
    // Where the meters' lights draw: all that a tick that moves the meters repaints.
    static juce::RectangleList<int> meterLightsArea();

private:
    juce::String screenParameter;
    DelayProcessor& processor;

public:
    kelvane::LookAndFeel baseLook;
    skin::GraphiteKnobLookAndFeel amberKnobLook;
    skin::GraphiteKnobLookAndFeel blueKnobLook;
    kelvane::BarComboLookAndFeel comboLook;

    kelvane::UserSlider feedbackKnob, mixKnob, widthKnob, lockSatKnob, lockRingKnob, duckKnob, duckAttackKnob,
        duckReleaseKnob, filterFreqKnob, filterResKnob, outputKnob;
    kelvane::EnvelopeSlider envelopeSlider;

private:
    float envelopeLevel = 0.0f;
    juce::int64 lastSampleCount = -1;
    double lastSampleCountTime = 0.0;

public:
    std::unique_ptr<kelvane::DualModeKnob> timeKnob;
    skin::NaturalAmberLockButton lockButton { "LOCK" };

private:
    juce::Image lockRimImage;

public:
    std::unique_ptr<KelvaneLockTimeHandle> lockTimeHandle;
    std::unique_ptr<quendra::InputTrimControl> inputTrim;
    kelvane::LedToggle muteSourceToggle { "MUTE SOURCE" };
    std::unique_ptr<kelvane::ToggleSwitch> syncSwitch;
    std::unique_ptr<kelvane::ToggleSwitch> sidechainSwitch;
    kelvane::LedToggle pingPongToggle { "PING PONG" };
    kelvane::KelvaneJitterToggle jitterToggle;
    std::unique_ptr<BypassChip> bypassChip;
    juce::OwnedArray<juce::Label> labels;
    kelvane::BufferVisualizer bufferDisplay;

private:
    juce::Image knobShadowLayer;
    float knobShadowScale = 0.0f;
    juce::Image panelLayer;
    float panelLayerScale = 0.0f;
    juce::Image panelTexture;
    std::unique_ptr<kelvane::CarvedLogo> logoCompositor;
    std::unique_ptr<kelvane::CarvedLayer> namePlateImage;

public:
    kelvane::FilterCurve filterCurve;
    std::unique_ptr<kelvane::ThreePositionSwitch> filterTypeSwitch;
    IconButton undoButton { "undo" }, saveButton { "save" };

private:
    juce::Component::SafePointer<kelvane::PresetSaveWindow> saveWindow;

public:
    kelvane::PresetCombo presetCombo;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> openDialogs;
    juce::TextEditor valueEditor;
    // Shown under the value field while its text has a decimal comma.
    juce::Label valueEntryHint;
    juce::Component::SafePointer<juce::Component> valueEntryTarget;
    bool choiceMenuOpen = false;
    juce::Array<juce::File> presetFiles;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::array<MeterChannel, 2> inputMeters {}, outputMeters {};
    double lastMeterTime = 0.0;
    float shownCutoff = -1.0f, shownResonance = -1.0f;
    int shownFilterType = -1;
    juce::Rectangle<int> shownFocusRing;
    // What the timer asks to repaint waits for the buffer display's next frame, so that one screen
    // update carries the whole picture of a moment.
    juce::RectangleList<int> repaintsForNextFrame;

    juce::RangedAudioParameter& parameter (const char* id) const;
    float rawValue (const char* id) const;
    juce::Font regularFont (float height) const;
    void setScreenParameter (const juce::String& id);

    void setupKnob (kelvane::UserSlider& slider, const char* id, juce::Colour fill);
    void bindSlider (kelvane::UserSlider& slider, const char* id);
    void attachButton (juce::Button& button, const char* id, juce::Colour colour);
    void setupKeyboardFocus();
    void describeForScreenReaders();
    juce::Component* focusedControl() const;
    juce::Rectangle<int> focusRingArea (juce::Component& control) const;
    void addLabel (juce::Rectangle<int> bounds, const juce::String& text, float height);

    void buildKnobs();
    void buildTrimAndEnvelopeSlider();
    void buildLock();
    void buildToggles();
    void buildSwitchesAndDisplays();
    void buildTimeKnob();
    void buildCarving();
    void buildPresetBar();
    void buildLabels();
    void assignTooltips();

    void updateActivity (double now);
    void updateEnvelopeGlow (bool active);
    void updateFilterCurve (bool active);
    bool updateMeters (double now);
    void repaintWithNextFrame (juce::Rectangle<int> area);
    void repaintForFrame();

    static int layerSize (int designUnits, float scale);
    // Draws a picture kept at the context's pixel scale, redrawing it first when that scale changed.
    template <typename Redraw>
    static void drawPixelScaledLayer (juce::Graphics& g, const juce::Image& layer, float layerScale, Redraw&& redraw);
    void redrawPanelLayer (float scale);
    void paintKnobShadows (juce::Graphics& g);
    void redrawKnobShadowLayer (float pixelScale);

    void configureValueEditor (juce::RangedAudioParameter& parameter, juce::Component& requester);
    static juce::Rectangle<int> keptOffTheMeterScales (juce::Rectangle<int> field);
    void configureValueEntryHint();
    void checkValueEntryText (juce::RangedAudioParameter& parameter);
    void commitValueEntry (juce::RangedAudioParameter& parameter);
    void closeValueEntry (bool refocusTarget);
    void showChoiceMenu (juce::AudioParameterChoice& parameter, juce::Component& requester);
    void loadSelectedPreset();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvaneContent)
};
