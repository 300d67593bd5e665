/*
 * Wraps a DelayProcessor so tests can drive it the way a host would. The constructor sets the main
 * and sidechain bus layouts, attaches the play head the test controls and prepares the processor;
 * after that, set, process and run drive it. run splits a long signal into blocks of the given
 * size and collects only the main-bus output. The static noise and sine helpers build repeatable
 * inputs. loadBuiltKelvane instead loads the built bundle through the framework's VST3 hosting.
 */
#include "ProcessorHarness.h"

// Takes the first description the format finds in the bundle. KELVANE_VST3_BUNDLE must expand to a
// string literal, because the error message joins it to the text by literal concatenation.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltKelvane (double rate, int maxBlock, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, KELVANE_VST3_BUNDLE);
    if (types.isEmpty())
    {
        error = "no plug-in found in " KELVANE_VST3_BUNDLE;
        return {};
    }
    return format.createInstanceFromDescription (*types[0], rate, maxBlock, error);
}

ProcessorHarness::ProcessorHarness (double rate, int numChannels, int numSidechainChannels)
    : channels (numChannels), sidechainChannels (numSidechainChannels), sampleRate (rate)
{
    // A count of zero disables the bus; any other count maps to the canonical set for that count,
    // so 1 gives mono and 2 gives stereo.
    const auto set = [] (int count)
    { return count == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (count); };
    auto layout = processor->getBusesLayout();
    // Main input and output always get the same set. Index 1 of the input buses is taken as the
    // sidechain, so the processor's layout must already hold two input buses.
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = set (channels);
    layout.inputBuses.getReference (1) = set (sidechainChannels);
    processor->setBusesLayout (layout);

    // Attached before prepare, so the very first processed block can already read tempo and
    // transport from playHead.
    processor->setPlayHead (&playHead);
    prepare (rate);
}

void ProcessorHarness::set (const char* id, float value)
{
    auto* parameter = processor->presetState.getParameter (id);
    // The plain value goes through the parameter's own range into 0..1, so callers pass real
    // units, for example 500 for a 500 ms delay.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float ProcessorHarness::get (const char* id) const
{
    // Returns the plain, unnormalised value held in the state.
    return processor->presetState.getRawParameterValue (id)->load();
}

void ProcessorHarness::prepare (double rate)
{
    sampleRate = rate;
    // The block size announced here is always 512, whatever sizes process later receives.
    processor->setRateAndBufferSizeDetails (rate, 512);
    processor->prepareToPlay (rate, 512);
}

void ProcessorHarness::process (juce::AudioBuffer<float>& buffer)
{
    // Each call gets a fresh, empty MIDI buffer.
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
    // With a single channel the right value is dropped.
    if (channels > 1)
        buffer.setSample (1, 0, right);
    process (buffer);
    return buffer;
}

juce::AudioBuffer<float> ProcessorHarness::run (const juce::AudioBuffer<float>& main, int blockSize,
                                                const juce::AudioBuffer<float>* sidechain)
{
    juce::AudioBuffer<float> output (channels, main.getNumSamples());
    // One scratch buffer holds the main channels first and the sidechain channels after them,
    // matching the bus order set in the constructor.
    juce::AudioBuffer<float> block (channels + sidechainChannels, blockSize);

    for (int start = 0; start < main.getNumSamples(); start += blockSize)
    {
        // The last block may be short: 1300 samples in blocks of 512 give blocks of 512, 512 and
        // 276.
        const auto n = std::min (blockSize, main.getNumSamples() - start);
        // Resizes in place without keeping the old content and without reallocating, so a short
        // final block reuses the same memory.
        block.setSize (block.getNumChannels(), n, false, false, true);
        block.clear();
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, main, std::min (c, main.getNumChannels() - 1), start, n);
        // Without a sidechain signal, the sidechain channels stay at the zeros written by clear.
        if (sidechain != nullptr)
            for (int c = 0; c < sidechainChannels; ++c)
                block.copyFrom (channels + c, 0, *sidechain, c, start, n);

        process (block);
        // Only the main-bus channels are kept; whatever the processor left in the sidechain
        // channels is discarded.
        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, start, block, c, 0, n);
    }
    return output;
}

juce::AudioBuffer<float> ProcessorHarness::noise (int numChannels, int numSamples, float level, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Seeded, so the same seed always yields the same samples; each sample is uniform in [-level,
    // level).
    juce::Random random (seed);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * level);
    return buffer;
}

juce::AudioBuffer<float> ProcessorHarness::sine (int numChannels, int numSamples, double hz, double rate, float level)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return buffer;
}
