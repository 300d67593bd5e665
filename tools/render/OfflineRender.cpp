#include "OfflineRender.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr double maxAutoTailSeconds = 30.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflineRender::PlayHead::getPosition() const
{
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

OfflineRender::OfflineRender (HostedPlugin& pluginIn, const RenderOptions& optionsIn, double rate)
    : plugin (pluginIn), options (optionsIn), sampleRate (rate)
{
    playHead.sampleRate = rate;
    playHead.bpm = options.tempo;

    for (const auto& timed : options.timedSettings)
        pending.push_back ({ (juce::int64) std::floor (timed.seconds * rate), plugin.resolve (timed.setting) });
    std::stable_sort (pending.begin(), pending.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });

    showProgress = isatty (STDERR_FILENO) != 0;
}

juce::AudioBuffer<float> OfflineRender::run (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* sidechain)
{
    auto& instance = plugin.instance();
    instance.setPlayHead (&playHead);
    instance.prepareToPlay (sampleRate, options.blockSize);

    const auto channels = input.getNumChannels();
    block.setSize (std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), options.blockSize);
    startedAtMs = lastReportMs = juce::Time::currentTimeMillis();

    const auto inputLength = (juce::int64) input.getNumSamples();
    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    for (juce::int64 start = 0; start < inputLength; start += options.blockSize)
    {
        processBlock (start, (int) std::min<juce::int64> (options.blockSize, inputLength - start), input, sidechain, output);
        reportProgress (start, inputLength, "input");
    }

    // The tail is asked for once the input has played, with the settings it ended on.
    const auto tail = tailSamples();
    output.setSize (channels, input.getNumSamples() + tail, true, true);
    const auto total = (juce::int64) output.getNumSamples();
    for (juce::int64 start = inputLength; start < total; start += options.blockSize)
    {
        processBlock (start, (int) std::min<juce::int64> (options.blockSize, total - start), input, sidechain, output);
        reportProgress (start - inputLength, total - inputLength, "tail ");
    }

    instance.releaseResources();
    instance.setPlayHead (nullptr);
    if (showProgress && lastReportMs > startedAtMs + 1000)
        std::cerr << "\n";
    return output;
}

int OfflineRender::tailSamples()
{
    auto seconds = options.tailSeconds.value_or (0.0);
    if (! options.tailSeconds.has_value())
    {
        const auto reported = plugin.instance().getTailLengthSeconds();
        seconds = std::isfinite (reported) ? std::clamp (reported, 0.0, maxAutoTailSeconds) : maxAutoTailSeconds;
    }
    return (int) std::ceil (seconds * sampleRate);
}

void OfflineRender::applyChangesBefore (juce::int64 endSample)
{
    for (; nextPending < pending.size() && pending[nextPending].sample < endSample; ++nextPending)
    {
        auto& change = pending[nextPending].change;
        change.parameter->beginChangeGesture();
        change.parameter->setValueNotifyingHost (change.normalised);
        change.parameter->endChangeGesture();
    }
}

void OfflineRender::processBlock (juce::int64 start, int numSamples, const juce::AudioBuffer<float>& input,
                                  const juce::AudioBuffer<float>* sidechain, juce::AudioBuffer<float>& output)
{
    applyChangesBefore (start + numSamples);

    block.setSize (block.getNumChannels(), numSamples, false, false, true);
    block.clear();

    const auto copyIn = [&] (const juce::AudioBuffer<float>& source, int firstChannel)
    {
        const auto available = (int) std::clamp<juce::int64> (source.getNumSamples() - start, 0, numSamples);
        for (int c = 0; c < source.getNumChannels() && available > 0; ++c)
            block.copyFrom (firstChannel + c, 0, source, c, (int) start, available);
    };

    copyIn (input, 0);
    if (sidechain != nullptr)
        copyIn (*sidechain, input.getNumChannels());

    playHead.samplePosition = start;
    plugin.instance().processBlock (block, midi);

    for (int c = 0; c < output.getNumChannels(); ++c)
        output.copyFrom (c, (int) start, block, c, 0, numSamples);
}

void OfflineRender::reportProgress (juce::int64 done, juce::int64 total, const char* phase)
{
    const auto now = juce::Time::currentTimeMillis();
    if (! showProgress || now - startedAtMs < 1000 || now - lastReportMs < 100)
        return;

    lastReportMs = now;
    const auto fraction = total > 0 ? (double) done / (double) total : 1.0;
    const auto filled = (int) (fraction * 30.0);
    std::cerr << "\rkelvane-render " << phase << " [" << std::string ((size_t) filled, '#') << std::string ((size_t) (30 - filled), '.')
              << "] " << (int) (fraction * 100.0) << "%" << std::flush;
}
