/*
 * Feeds input audio to the render in blocks at the render rate. BufferSource copies from memory,
 * while FileSource streams from a SoundFileReader and, when the file's rate differs, pulls the
 * audio through a soxr resampler. FileSource::read fixes the length in advance and pads with
 * silence, while produce keeps the resampler supplied in 4096-frame chunks and flushes it at the
 * end of the file.
 */
#include "SignalSources.h"

#include <algorithm>

namespace
{
constexpr int fileChunkFrames = 4096;
}

int BufferSource::read (juce::AudioBuffer<float>& block, int firstChannel, int numFrames)
{
    // The count is clamped to what is left, so at the end it is 0 and nothing is copied.
    const auto count = std::min (numFrames, buffer.getNumSamples() - position);
    for (int c = 0; c < buffer.getNumChannels() && count > 0; ++c)
        block.copyFrom (firstChannel + c, 0, buffer, c, position, count);
    position += count;
    return count;
}

FileSource::FileSource (std::unique_ptr<SoundFileReader> readerIn, int renderRate) : reader (std::move (readerIn))
{
    const auto fileRate = reader->sampleRate();
    // The length at the render rate is rounded up: 1000 frames at 44100 Hz rendered at 48000 Hz
    // gives ceil(1088.4) = 1089.
    frames = (reader->length() * renderRate + fileRate - 1) / fileRate;
    if (fileRate == renderRate)
        return;

    soxr_error_t error = nullptr;
    const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
    resampler.reset (soxr_create (fileRate, renderRate, (unsigned) reader->numChannels(), &error, &io, &quality, nullptr));
    if (error != nullptr)
        throw RenderError (std::string ("cannot resample from ") + std::to_string (fileRate) + " to " + std::to_string (renderRate)
                           + " Hz: " + error);
}

int FileSource::read (juce::AudioBuffer<float>& block, int firstChannel, int numFrames)
{
    const auto channels = reader->numChannels();
    const auto wanted = (int) std::min<juce::int64> (numFrames, frames - delivered);
    // The buffer is zero-filled on each call, so any frame that produce does not supply stays
    // silent.
    renderFrames.assign ((size_t) (wanted * channels), 0.0f);

    // A file that ends early (it changed while being read) or a resampler
    // that comes up a frame short leaves silence, so the length stays as announced.
    for (int got = 0; got < wanted;)
    {
        const auto count = produce (renderFrames.data() + got * channels, wanted - got);
        if (count == 0)
            break;
        got += count;
    }

    for (int c = 0; c < channels; ++c)
    {
        auto* destination = block.getWritePointer (firstChannel + c);
        for (int i = 0; i < wanted; ++i)
            destination[i] = renderFrames[(size_t) (i * channels + c)];
    }
    delivered += wanted;
    return wanted;
}

int FileSource::produce (float* interleaved, int numFrames)
{
    if (resampler == nullptr)
        return reader->read (interleaved, numFrames);

    const auto channels = (size_t) reader->numChannels();
    while (! flushed)
    {
        // A new chunk of the file is read only once the previous one is used up, and a read of
        // zero frames marks the end.
        if (pendingFrames == 0 && ! fileEnded)
        {
            fileFrames.resize ((size_t) fileChunkFrames * channels);
            pendingFrames = (size_t) reader->read (fileFrames.data(), fileChunkFrames);
            pendingOffset = 0;
            fileEnded = pendingFrames == 0;
        }

        size_t consumed = 0, made = 0;
        // No input (a null pointer) tells the resampler the signal has ended and lets out what it holds.
        const auto* input = fileEnded ? nullptr : fileFrames.data() + pendingOffset * channels;
        if (const auto error = soxr_process (resampler.get(), input, pendingFrames, &consumed, interleaved, (size_t) numFrames, &made))
            throw RenderError (std::string ("resampling failed: ") + error);
        pendingOffset += consumed;
        pendingFrames -= consumed;
        // This is done only when the end has been signalled and the resampler gives nothing more;
        // until then, a pass that made no frames goes round again.
        flushed = fileEnded && made == 0;
        if (made > 0)
            return (int) made;
    }
    return 0;
}
