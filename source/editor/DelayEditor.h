#pragma once

#include "editor/KelvaneContent.h"
#include "editor/Tooltips.h"

#include <juce_audio_processors/juce_audio_processors.h>

class DelayProcessor;

// The editor window the host opens: the fixed 495 x 457 design, scaled as a
// whole to the window and letterboxed when the window has another shape.
class DelayEditor : public juce::AudioProcessorEditor
{
public:
    explicit DelayEditor (DelayProcessor& owner);
    ~DelayEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    KelvaneContent& getContent() { return content; }

    // The scale that fits the whole design into a window of this size.
    static float scaleForSize (int width, int height);

    static constexpr int designWidth = KelvaneContent::designWidth;
    static constexpr int designHeight = KelvaneContent::designHeight;

private:
    KelvaneContent content;
    kelvane_ui::TooltipStyle tooltipStyle;
    kelvane_ui::TooltipWindow tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEditor)
};
