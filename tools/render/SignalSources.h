#pragma once

#include "SoundFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <soxr.h>

// Audio fed to the plug-in, block by block, at the render rate.
class SignalSource
{
public:
    virtual ~SignalSource() = default;

    virtual int numChannels() const = 0;
    // In frames at the render rate.
    virtual juce::int64 length() const = 0;
    // Fills channels from `firstChannel` on with the next frames; returns how
    // many there were (fewer than asked only at the end).
    virtual int read (juce::AudioBuffer<float>& block, int firstChannel, int numFrames) = 0;
};

// A signal already in memory (the built-in demo).
class BufferSource : public SignalSource
{
public:
    explicit BufferSource (juce::AudioBuffer<float> samples) : buffer (std::move (samples)) {}

    int numChannels() const override { return buffer.getNumChannels(); }
    juce::int64 length() const override { return buffer.getNumSamples(); }
    int read (juce::AudioBuffer<float>& block, int firstChannel, int numFrames) override;

private:
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

struct ResamplerDeleter
{
    void operator() (soxr_t resampler) const { soxr_delete (resampler); }
};

// An audio file, streamed and, at another rate than the render's, resampled
// with linear phase, so an impulse stays where it was in time.
class FileSource : public SignalSource
{
public:
    FileSource (std::unique_ptr<SoundFileReader> reader, int renderRate);

    int numChannels() const override { return reader->numChannels(); }
    juce::int64 length() const override { return frames; }
    int read (juce::AudioBuffer<float>& block, int firstChannel, int numFrames) override;

private:
    int produce (float* interleaved, int numFrames);

    std::unique_ptr<SoundFileReader> reader;
    std::unique_ptr<std::remove_pointer_t<soxr_t>, ResamplerDeleter> resampler;
    juce::int64 frames = 0, delivered = 0;
    std::vector<float> fileFrames, renderFrames;
    size_t pendingOffset = 0, pendingFrames = 0;
    bool fileEnded = false, flushed = false;
};
