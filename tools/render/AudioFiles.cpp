/*
 * Reads and writes the render tool's audio and raw files. readWav checks a file's presence,
 * channel count, rate and length before loading it whole into a float buffer, and resampled brings
 * that buffer to the render rate. writeWav and writeWholeFile both go through
 * writeThroughTemporary, so the destination changes only after a complete write. Bad input is a
 * UsageError; failures while reading or writing are a RenderError.
 */
#include "AudioFiles.h"

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// At 384 kHz this allows 691,200,000 frames, still below the int limit that readWav casts the
// length to.
constexpr double maxInputSeconds = 30.0 * 60.0;

std::string named (const juce::File& file)
{
    return "'" + file.getFullPathName().toStdString() + "'";
}

template <typename Write>
void writeThroughTemporary (const juce::File& file, Write&& write)
{
    // Checked first, so these cases report as a UsageError instead of a RenderError from a stream
    // that failed to open.
    if (! file.getParentDirectory().isDirectory())
        throw UsageError ("cannot write " + named (file) + ": its folder does not exist");
    if (file.isDirectory())
        throw UsageError ("cannot write " + named (file) + ": it is a folder");

    // The temporary sits beside the target; if anything throws before the overwrite, its
    // destructor removes it.
    juce::TemporaryFile temporary (file);
    {
        // The stream is moved into `write`, which closes it before the scope ends, so the
        // temporary is complete before it replaces the target.
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr || ! write (std::move (stream)))
            throw RenderError ("cannot write " + named (file));
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throw RenderError ("cannot replace " + named (file));
}
} // namespace

void checkReadable (const juce::File& file, const char* role)
{
    if (! file.existsAsFile())
        throw UsageError (std::string (role) + " " + named (file) + (file.isDirectory() ? " is a folder" : " does not exist"));
    if (! file.hasReadAccess())
        throw UsageError (std::string (role) + " " + named (file) + " is not readable");
}

LoadedAudio readWav (const juce::File& file, const char* role)
{
    checkReadable (file, role);

    auto stream = file.createInputStream();
    if (stream == nullptr)
        throw UsageError (std::string (role) + " " + named (file) + " cannot be opened");

    juce::WavAudioFormat wav;
    // With `true`, the reader owns the released stream and deletes it if opening fails, so nothing
    // leaks on a non-WAV file.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        throw UsageError (std::string (role) + " " + named (file) + " is not a WAV file this tool can read");

    const auto channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        throw UsageError (std::string (role) + " " + named (file) + " has " + std::to_string (channels)
                          + " channels; Kelvane takes mono or stereo");
    // Written as a negation so that a NaN rate is rejected too.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
        throw UsageError (std::string (role) + " " + named (file) + " has an unsupported sample rate of "
                          + juce::String (reader->sampleRate).toStdString() + " Hz");
    // A negative length is rejected before it becomes the buffer's int size.
    if (reader->lengthInSamples < 0 || (double) reader->lengthInSamples > maxInputSeconds * reader->sampleRate)
        throw UsageError (std::string (role) + " " + named (file) + " is longer than 30 minutes");

    LoadedAudio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize (channels, (int) reader->lengthInSamples);
    // The last two flags read the left channel always and the right only when the file is stereo.
    if (! reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, channels > 1))
        throw RenderError (std::string (role) + " " + named (file) + " could not be read to the end");
    return audio;
}

juce::AudioBuffer<float> resampled (const LoadedAudio& audio, double rate)
{
    if (audio.sampleRate == rate)
        return audio.samples;

    // For example, 44.1 kHz to 48 kHz gives a ratio of 0.91875, so 1000 input samples become
    // ceil(1088.4) = 1089 output samples.
    const auto ratio = audio.sampleRate / rate;
    const auto length = (int) std::ceil (audio.samples.getNumSamples() / ratio);
    juce::AudioBuffer<float> out (audio.samples.getNumChannels(), length);

    for (int c = 0; c < out.getNumChannels(); ++c)
    {
        // Padding lets the interpolator read past the end without running off the buffer.
        std::vector<float> padded ((size_t) audio.samples.getNumSamples() + 8, 0.0f);
        std::copy_n (audio.samples.getReadPointer (c), audio.samples.getNumSamples(), padded.begin());
        // A fresh interpolator for each channel keeps one channel's history out of the next.
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, padded.data(), out.getWritePointer (c), length);
    }
    return out;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate)
{
    writeThroughTemporary (file, [&] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) samples.getNumChannels(), 32, {}, 0));
        // On failure the lambda's pointer still owns the stream and deletes it.
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    });
}

juce::MemoryBlock readWholeFile (const juce::File& file, const char* role)
{
    checkReadable (file, role);
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw UsageError (std::string (role) + " " + named (file) + " cannot be read");
    return data;
}

void writeWholeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    writeThroughTemporary (file, [&] (std::unique_ptr<juce::FileOutputStream> stream)
                           { return stream->write (data.getData(), data.getSize()) && (stream->flush(), stream->getStatus().wasOk()); });
}
