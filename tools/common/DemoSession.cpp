/*
 * Drives a DelayProcessor as a host would. The constructor attaches a fixed play head and prepares
 * the processor for 512-sample blocks; set changes parameters in their plain units; and play
 * copies the looping demo signal into the block buffer and processes it one block at a time,
 * wrapping position at the signal's end.
 */
#include "DemoSession.h"

#include "DemoSignal.h"

namespace demo
{
namespace
{
    constexpr int blockSize = 512;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Session::PlayHead::getPosition() const
{
    // Only the tempo and the playing state are reported; every other position field stays unset.
    PositionInfo info;
    info.setBpm (tempoBpm);
    info.setIsPlaying (playing);
    return info;
}

Session::Session (double sampleRate)
    : signal (makeDemoSignal (sampleRate))
{
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    block.setSize (std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
}

void Session::set (const char* id, float value)
{
    auto* parameter = processor.presetState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void Session::setHostPlaying (bool playing)
{
    playHead.playing = playing;
}

void Session::play (double seconds)
{
    juce::MidiBuffer midi;
    // Time is rounded up to whole blocks: 1 s at 48000 Hz runs 94 blocks, which is 48128 samples.
    for (auto remaining = (int) (seconds * processor.getSampleRate()); remaining > 0; remaining -= blockSize)
    {
        // Clearing the block keeps channels beyond the signal's two silent.
        block.clear();
        for (int i = 0; i < blockSize; ++i, position = (position + 1) % signal.getNumSamples())
            for (int c = 0; c < signal.getNumChannels(); ++c)
                block.setSample (c, i, signal.getSample (c, position));
        processor.processBlock (block, midi);
    }
}
} // namespace demo
