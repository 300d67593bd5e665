#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/LeverGlide.h"
#include "look/FilteredImage.h"

#include <array>

namespace kelvane
{
// A vertical three-position lever with a label beside each position. The
// positions need not follow the parameter's own order: each position names
// the parameter value it stands for. Pressing and dragging is one gesture.
class ThreePositionSwitch : public juce::Component
{
public:
    ThreePositionSwitch (juce::RangedAudioParameter& parameter, juce::Font font, std::array<juce::String, 3> labels,
                         std::array<int, 3> valueForPosition, juce::UndoManager* undo);
    ~ThreePositionSwitch() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    int getPosition() const { return position; }
    float getAnimatedPosition() const { return glide.getPosition(); }
    bool isAnimating() const { return glide.isGliding(); }

    // Position centres in component coordinates, top to bottom.
    static float positionY (int index) { return 13.6f + 18.4f * (float) index; }
    static int positionAt (float y);

    // The value as a screen reader says it; empty: the selected label.
    std::function<juce::String()> spokenValue;

private:
    void parameterChanged (float value);

    juce::Font font;
    const std::array<juce::String, 3> labels;
    const std::array<int, 3> valueForPosition;
    FilteredPicture capTexture;
    int position = 0;
    LeverGlide glide { [this] { repaint(); } };
    bool dragging = false;
    juce::ParameterAttachment attachment;
};

// The filter-type switch: high-pass at the top, notch in the middle and
// low-pass at the bottom, whatever the parameter's choice order.
std::unique_ptr<ThreePositionSwitch> makeFilterTypeSwitch (juce::RangedAudioParameter& filterType, juce::Font font,
                                                           juce::UndoManager* undo);
} // namespace kelvane
