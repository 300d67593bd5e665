#pragma once

#include "OutputFile.h"
#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <sndfile.h>

struct SoundFileCloser
{
    void operator() (SNDFILE* file) const { sf_close (file); }
};
using SoundFileHandle = std::unique_ptr<SNDFILE, SoundFileCloser>;

// A mono or stereo audio file read a block at a time. Standard input and
// other streams are first spooled into a file without a name, so that their
// length is known and memory stays small.
class SoundFileReader
{
public:
    // Anything that is not audio the tool can use is a UsageError naming the
    // file in its role. A file whose header promises more audio than it
    // holds is read up to what is there, with one warning on stderr.
    SoundFileReader (const AudioPath& path, const char* role);
    ~SoundFileReader();

    int numChannels() const { return info.channels; }
    int sampleRate() const { return info.samplerate; }
    juce::int64 length() const { return (juce::int64) info.frames; }

    // Reads up to `frames` interleaved frames; fewer only at the end.
    int read (float* interleaved, int frames);

private:
    void warnIfTruncated (const std::string& name);

    SF_INFO info {};
    SoundFileHandle file;
    int spool = -1;
    juce::String role;
};

// The container and sample type an output gets: from its extension (WAV for
// standard output) and the --bits / --float options.
struct SoundFileFormat
{
    int format = 0;
    juce::String description; // "24-bit FLAC"

    bool isInteger() const;
};

// Refuses an unknown extension or a sample type the container cannot hold.
SoundFileFormat soundFileFormatFor (const OutputFile& output, const SampleFormat& samples, int channels, int sampleRate);

// Writes blocks into an OutputFile's temporary file; integer samples beyond
// full scale are clipped (not wrapped). Counts the peak and how many samples
// went beyond full scale.
class SoundFileWriter
{
public:
    SoundFileWriter (OutputFile& output, const SoundFileFormat& format, int channels, int sampleRate);

    void write (const juce::AudioBuffer<float>& block, int numFrames);
    // Finishes the file and puts it in place.
    void commit();

    float peak() const { return peakLevel; }
    juce::int64 samplesBeyondFullScale() const { return beyondFullScale; }

private:
    OutputFile& output;
    int channels;
    SoundFileHandle file;
    std::vector<float> interleaved;
    float peakLevel = 0.0f;
    juce::int64 beyondFullScale = 0;
};
