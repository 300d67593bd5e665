#include "editor/DelayEditor.h"

#include "look/Palette.h"
#include "processor/DelayProcessor.h"

#include <cmath>

DelayEditor::DelayEditor (DelayProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      content (owner),
      tooltipWindow (this, 600)
{
    tooltipWindow.setLookAndFeel (&tooltipStyle);
    addAndMakeVisible (content);

    // The design at 1.2 times is 594 x 548.4. A VST3 host's size check fits the
    // height to the aspect ratio and then clamps the width to the minimum, so
    // a minimum of 594 would turn 594 x 548 into 594 x 549; 593 lets 548 stand.
    setResizable (true, false);
    setResizeLimits (593, 548, 1188, 1097);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSize (594, 548);
}

DelayEditor::~DelayEditor()
{
    tooltipWindow.setLookAndFeel (nullptr);
}

float DelayEditor::scaleForSize (int width, int height)
{
    const float scale = (float) width / (float) designWidth;
    if ((float) height < std::round (scale * (float) designHeight))
        return (float) height / (float) designHeight;
    return scale;
}

void DelayEditor::paint (juce::Graphics& g)
{
    g.fillAll (kelvane::palette::background);
}

void DelayEditor::resized()
{
    content.setTransform (juce::AffineTransform::scale (scaleForSize (getWidth(), getHeight())));
    content.setTopLeftPosition (0, 0);
}
