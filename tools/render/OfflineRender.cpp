/*
 * Streams an input signal, and optionally a sidechain, through the hosted plug-in one block at a
 * time, writing the result and optionally the unprocessed input. A fake transport plays at a fixed
 * tempo in 4/4. The constructor resolves every timed setting up front, so a bad one fails before
 * any audio is processed. run plays the input, then a tail whose length is decided only once the
 * input has ended. Each block first applies every pending change that falls before its end.
 */
#include "OfflineRender.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double fadeOutSeconds = 0.05;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflineRender::PlayHead::getPosition() const
{
    // At 48000 Hz and 120 bpm, sample 96000 is 2 seconds, which is 4 quarters; the last bar then
    // starts at quarter 4.
    PositionInfo info;
    const auto seconds = (double) samplePosition / sampleRate;
    const auto quarters = seconds * bpm / 60.0;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarters);
    info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0);
    info.setIsPlaying (true);
    return info;
}

OfflineRender::OfflineRender (HostedPlugin& pluginIn, const RenderOptions& optionsIn, int rate)
    : plugin (pluginIn), options (optionsIn), sampleRate (rate), progress (! options.quiet)
{
    playHead.sampleRate = rate;
    playHead.bpm = options.tempo;

    std::vector<ParameterSetting> settings;
    for (const auto& timed : options.timedSettings)
        settings.push_back (timed.setting);
    // resolve keeps the order of the settings, so change i belongs to timed setting i. A setting
    // at 0.5 s at 48000 Hz falls on sample 24000.
    const auto changes = plugin.resolve (settings);
    for (size_t i = 0; i < changes.size(); ++i)
        pending.push_back ({ (juce::int64) std::floor (options.timedSettings[i].seconds * rate), changes[i] });
    // A stable sort keeps settings that share a sample in the order given, so the later one is
    // applied last and wins.
    std::stable_sort (pending.begin(), pending.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });
}

OfflineRender::Summary OfflineRender::run (SignalSource& input, SignalSource* sidechain, SoundFileWriter& wet, SoundFileWriter* dry)
{
    auto& instance = plugin.instance();
    instance.setPlayHead (&playHead);
    instance.prepareToPlay (sampleRate, options.blockSize);
    // The plug-in processes in place, so the buffer needs as many channels as the wider of its
    // inputs and outputs.
    block.setSize (std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), options.blockSize);

    const auto inputLength = input.length();
    auto total = inputLength + tail().samples; // a first estimate, for the progress bar
    for (juce::int64 start = 0; start < inputLength; start += options.blockSize)
    {
        const auto count = (int) std::min<juce::int64> (options.blockSize, inputLength - start);
        processBlock (start, count, input, sidechain, dry);
        wet.write (block, count);
        progress.show (start + count, total);
    }

    // The tail is asked for once the input has played, with the settings it ended on.
    const auto after = tail();
    // The tail is asked for again here, because the plug-in's reported tail can depend on the
    // settings that were applied during the input.
    total = inputLength + after.samples;
    for (juce::int64 start = inputLength; start < total; start += options.blockSize)
    {
        const auto count = (int) std::min<juce::int64> (options.blockSize, total - start);
        // No dry output during the tail, so the dry file holds exactly the input's length.
        processBlock (start, count, input, sidechain, nullptr);
        if (after.cut)
            fadeOut (start, count, total);
        wet.write (block, count);
        progress.show (start + count, total);
    }
    progress.show (total, total);

    instance.releaseResources();
    instance.setPlayHead (nullptr);
    return { total, after.cut };
}

OfflineRender::Tail OfflineRender::tail()
{
    if (options.tailSeconds.has_value())
        return { (juce::int64) std::ceil (*options.tailSeconds * sampleRate), false };

    const auto reported = plugin.instance().getTailLengthSeconds();
    // The negated comparison also cuts a NaN tail, not just one longer than the cap; a negative
    // one becomes zero. A reported 2.5 s at 48000 Hz gives 120000 samples.
    const auto cut = ! (reported <= maxAutoTailSeconds);
    const auto seconds = cut ? maxAutoTailSeconds : std::max (reported, 0.0);
    return { (juce::int64) std::ceil (seconds * sampleRate), cut };
}

void OfflineRender::applyChangesBefore (juce::int64 endSample)
{
    // Every change due before the block's end is applied before the block runs, so changes take
    // effect at block boundaries and can land up to one block early.
    for (; nextPending < pending.size() && pending[nextPending].sample < endSample; ++nextPending)
    {
        auto& change = pending[nextPending].change;
        change.parameter->beginChangeGesture();
        change.parameter->setValueNotifyingHost (change.normalised);
        change.parameter->endChangeGesture();
    }
}

void OfflineRender::processBlock (juce::int64 start, int numSamples, SignalSource& input, SignalSource* sidechain,
                                  SoundFileWriter* dry)
{
    applyChangesBefore (start + numSamples);

    // Only the last, shorter block shrinks the buffer. The flags avoid reallocating, and clear
    // leaves no old samples in the shortened buffer.
    block.setSize (block.getNumChannels(), numSamples, false, false, true);
    block.clear();
    input.read (block, 0, numSamples);
    // The sidechain fills the channels that come after the input's channels.
    if (sidechain != nullptr)
        sidechain->read (block, input.numChannels(), numSamples);
    if (dry != nullptr)
        dry->write (block, numSamples);

    playHead.samplePosition = start;
    plugin.instance().processBlock (block, midi);
}

// A linear fade that reaches silence on the last sample.
void OfflineRender::fadeOut (juce::int64 start, int numSamples, juce::int64 end)
{
    // At 48000 Hz the fade is 2400 samples long, and never longer than the whole render. The gain
    // is 1 at the fade's first sample and 0 at the last sample, end - 1.
    const auto length = std::min<juce::int64> ((juce::int64) std::lround (fadeOutSeconds * sampleRate), end);
    const auto fadeStart = end - length;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto position = start + i;
        if (position < fadeStart)
            continue;
        const auto gain = length > 1 ? (float) (end - 1 - position) / (float) (length - 1) : 0.0f;
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.setSample (c, i, block.getSample (c, i) * gain);
    }
}
