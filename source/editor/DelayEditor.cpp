#include "editor/DelayEditor.h"

#include "processor/DelayProcessor.h"

DelayEditor::DelayEditor (DelayProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (designWidth, designHeight);
}

DelayEditor::~DelayEditor() = default;

void DelayEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17181a));
}
