#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/StillClicks.h"
#include "look/PixelLayer.h"

#include <array>
#include <functional>

namespace kelvane
{
// The large delay-time knob. It sets the free time while sync is off and the
// note division while sync is on; a drag keeps the parameter it started on
// even if sync changes under it. Dragging right or up increases the value.
class DualModeKnob : public juce::Component
{
public:
    DualModeKnob (juce::RangedAudioParameter& time, juce::RangedAudioParameter& division,
                  juce::RangedAudioParameter& sync, juce::UndoManager* undo);
    ~DualModeKnob() override;

    float getNormalisedValue() const;
    void setNormalisedValue (float normalised);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isDragging() const { return dragging; }
    juce::RangedAudioParameter& getActiveParameter() const;

    // Division markers as fractions of the knob's square, one per choice index.
    static const std::array<juce::Point<float>, 11> detents;
    // Pointer angle in radians, clockwise from twelve o'clock, for a normalised value.
    static float angleForNormalised (float normalised);

    std::function<void (juce::RangedAudioParameter&)> onValueEdit;
    std::function<void()> onUserChange;
    // What stays put around the knob, painted once per scale and then copied.
    std::function<void (juce::Graphics&, juce::Rectangle<float> square)> stillRenderer;
    std::function<void (juce::Graphics&, const juce::Component& knob, juce::Rectangle<float> square, float angle)> knobRenderer;
    std::function<void (juce::Graphics&, juce::Point<float> centre, float radius)> detentRenderer;
    // Screen pixels per unit of drag in the window size the knob was designed for.
    float handTravelScale = 1.0f;
    // The active parameter's value as a screen reader says it.
    std::function<juce::String()> spokenValue;

private:
    bool activeSyncMode() const { return dragging ? dragSyncMode : syncMode; }
    juce::ParameterAttachment& activeAttachment() { return activeSyncMode() ? divisionAttachment : timeAttachment; }
    // Sends a value on the active parameter and reports it when it changed.
    void sendValue (float denormalised, bool asPartOfGesture);
    void step (float normalisedStep);
    // Double click and Alt-click, as on the other knobs.
    void resetToDefault();
    juce::Rectangle<float> knobSquare() const;

    juce::RangedAudioParameter& timeParameter;
    juce::RangedAudioParameter& divisionParameter;
    juce::ParameterAttachment timeAttachment, divisionAttachment, syncAttachment;
    bool syncMode = false;
    float timeValue = 0.0f;
    float divisionValue = 0.0f;
    float dragStartNormalised = 0.0f;
    bool dragging = false;
    bool dragSyncMode = false;
    StillClicks clicks;
    PixelLayer stillLayer;
    float valueAtPress = 0.0f;
};
} // namespace kelvane
