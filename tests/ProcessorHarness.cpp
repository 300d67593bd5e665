#include "ProcessorHarness.h"

ProcessorHarness::ProcessorHarness (double rate, int numChannels)
    : channels (numChannels), sampleRate (rate)
{
    if (channels == 1)
    {
        auto layout = processor->getBusesLayout();
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        processor->setBusesLayout (layout);
    }

    processor->setPlayHead (&playHead);
    prepare (rate);
}

void ProcessorHarness::set (const char* id, float value)
{
    auto* parameter = processor->presetState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float ProcessorHarness::get (const char* id) const
{
    return processor->presetState.getRawParameterValue (id)->load();
}

void ProcessorHarness::prepare (double rate)
{
    sampleRate = rate;
    processor->setRateAndBufferSizeDetails (rate, 512);
    processor->prepareToPlay (rate, 512);
}

void ProcessorHarness::process (juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
}

juce::AudioBuffer<float> ProcessorHarness::processSilence (int numSamples)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    buffer.clear();
    process (buffer);
    return buffer;
}

juce::AudioBuffer<float> ProcessorHarness::processImpulse (int numSamples, float left, float right)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    buffer.clear();
    buffer.setSample (0, 0, left);
    if (channels > 1)
        buffer.setSample (1, 0, right);
    process (buffer);
    return buffer;
}
