/*
 * Reads and writes audio files through libsndfile. SoundFileReader checks the path, copies
 * standard input or a FIFO into an unnamed temporary file, opens the result and refuses files that
 * are not mono or stereo, lie outside 8000 to 384000 Hz, or are empty. soundFileFormatFor maps an
 * output's extension and the sample options to a libsndfile format. SoundFileWriter writes
 * interleaved float blocks into the OutputFile's temporary descriptor while tracking the peak, and
 * its commit closes the file before OutputFile puts it in place.
 */
#include "SoundFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string failure (const juce::String& role, const std::string& name, const std::string& problem)
{
    // Joins the role, the quoted name and the problem with single spaces to form the message text.
    return role.toStdString() + " " + name + " " + problem;
}

// Copies a stream into a file without a name and returns its descriptor.
int spoolIntoUnnamedFile (int source, const juce::String& role, const std::string& name)
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (".kelvane-render-input.XXXXXX").getFullPathName().toStdString();
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back (0);
    const auto spool = mkstemp (path.data());
    if (spool < 0)
        throw RenderError (failure (role, name, std::string ("cannot be spooled: ") + std::strerror (errno)));
    // The file is unlinked at once, so its data lives only as long as the descriptor and nothing
    // is left behind on any way out.
    unlink (path.data());

    std::vector<char> buffer (1 << 16);
    for (;;)
    {
        // Reads until the end of the stream, retrying on interruption; a short write to the spool
        // is treated as a failure.
        const auto got = read (source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw RenderError (failure (role, name, std::string ("cannot be read: ") + std::strerror (errno)));
        if (got == 0)
            break;
        if (write (spool, buffer.data(), (size_t) got) != got)
            throw RenderError (failure (role, name, std::string ("cannot be spooled: ") + std::strerror (errno)));
    }
    // Rewound so the audio library reads from the start of the copy.
    lseek (spool, 0, SEEK_SET);
    return spool;
}

struct Container
{
    const char* extension;
    const char* name;
    int format;
};

// Extensions are compared exactly, dot included, against what OutputFile reports, and several
// extensions may map to one container.
constexpr Container containers[] = {
    { ".wav", "WAV", SF_FORMAT_WAV },   { ".wave", "WAV", SF_FORMAT_WAV }, { ".aif", "AIFF", SF_FORMAT_AIFF },
    { ".aiff", "AIFF", SF_FORMAT_AIFF }, { ".aifc", "AIFF", SF_FORMAT_AIFF }, { ".flac", "FLAC", SF_FORMAT_FLAC },
    { ".w64", "W64", SF_FORMAT_W64 },   { ".rf64", "RF64", SF_FORMAT_RF64 },
};

int integerSubtype (int container, int bits)
{
    switch (bits)
    {
        // 8-bit WAV and its relatives store unsigned samples.
        case 8: return container == SF_FORMAT_AIFF || container == SF_FORMAT_FLAC ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_U8;
        case 16: return SF_FORMAT_PCM_16;
        case 24: return SF_FORMAT_PCM_24;
        case 32: return SF_FORMAT_PCM_32;
        // Any other size gives 0, which soundFileFormatFor turns into a UsageError.
        default: return 0;
    }
}
} // namespace

SoundFileReader::SoundFileReader (const AudioPath& path, const char* roleIn) : role (roleIn)
{
    const auto name = path.standardStream ? std::string ("(standard input)") : "'" + path.file.getFullPathName().toStdString() + "'";
    auto descriptor = -1;

    // Streams are spooled so the library is given a regular, seekable file instead of a pipe.
    if (path.standardStream)
        descriptor = spool = spoolIntoUnnamedFile (STDIN_FILENO, role, name);
    else
    {
        struct stat status {};
        const auto raw = path.file.getFullPathName().toRawUTF8();
        if (stat (raw, &status) != 0)
            throw UsageError (failure (role, name, "does not exist"));
        if (S_ISDIR (status.st_mode))
            throw UsageError (failure (role, name, "is a folder"));
        // Devices and sockets are refused before anything is opened; a FIFO goes on to be spooled.
        if (S_ISCHR (status.st_mode) || S_ISBLK (status.st_mode) || S_ISSOCK (status.st_mode))
            throw UsageError (failure (role, name, "is a device, not a file"));
        if (access (raw, R_OK) != 0)
            throw UsageError (failure (role, name, "is not readable"));
        if (S_ISFIFO (status.st_mode))
        {
            const auto fifo = open (raw, O_RDONLY | O_CLOEXEC);
            if (fifo < 0)
                throw UsageError (failure (role, name, "cannot be opened"));
            descriptor = spool = spoolIntoUnnamedFile (fifo, role, name);
            close (fifo);
        }
    }

    // The spool descriptor is handed over with SF_FALSE, so the library does not close it; the
    // destructor closes it only after the library handle is gone.
    file.reset (descriptor >= 0 ? sf_open_fd (descriptor, SFM_READ, &info, SF_FALSE)
                                : sf_open (path.file.getFullPathName().toRawUTF8(), SFM_READ, &info));
    if (file == nullptr)
        throw UsageError (failure (role, name, std::string ("is not an audio file this tool can read (") + sf_strerror (nullptr) + ")"));

    if (info.channels < 1 || info.channels > 2)
        throw UsageError (failure (role, name, "has " + std::to_string (info.channels) + " channels; Kelvane takes mono or stereo"));
    if (info.samplerate < 8000 || info.samplerate > 384000)
        throw UsageError (failure (role, name, "has an unsupported sample rate of " + std::to_string (info.samplerate) + " Hz"));
    if (info.frames <= 0)
        throw UsageError (failure (role, name, "has no audio data"));

    warnIfTruncated (name);
}

SoundFileReader::~SoundFileReader()
{
    file.reset();
    if (spool >= 0)
        close (spool);
}

// The library reads a file whose header promises more than the file holds up
// to its end and notes the sizes in its log ("data : 4294967295 (should be
// 2000)"); the log is the only place that tells.
void SoundFileReader::warnIfTruncated (const std::string& name)
{
    // One byte less than the buffer is offered, so the log always stays zero-terminated.
    std::vector<char> log (16384, 0);
    sf_command (file.get(), SFC_GET_LOG_INFO, log.data(), (int) log.size() - 1);
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (log.data())))
    {
        const auto chunk = line.upToFirstOccurrenceOf (":", false, false).trim();
        // data names the sample chunk of WAV-like files and SSND that of AIFF; the first such line
        // gives a single warning and stops the scan.
        if ((chunk == "data" || chunk == "SSND") && line.contains ("(should be"))
        {
            std::cerr << "kelvane-render: warning: " << failure (role, name, "ends early (unfinished or truncated); reading the ")
                      << info.frames << " frames it holds\n";
            return;
        }
    }
}

int SoundFileReader::read (float* interleaved, int frames)
{
    // Returns the number of frames read, which is fewer than asked only at the end of the file.
    return (int) sf_readf_float (file.get(), interleaved, frames);
}

bool SoundFileFormat::isInteger() const
{
    const auto subtype = format & SF_FORMAT_SUBMASK;
    // Every subtype except 32- and 64-bit float counts as integer, and this decides whether
    // clipping is turned on.
    return subtype != SF_FORMAT_FLOAT && subtype != SF_FORMAT_DOUBLE;
}

SoundFileFormat soundFileFormatFor (const OutputFile& output, const SampleFormat& samples, int channels, int sampleRate)
{
    // Standard output without an extension is written as WAV.
    const auto extension = output.isStream() && output.extension().isEmpty() ? juce::String (".wav") : output.extension();
    const Container* container = nullptr;
    for (const auto& c : containers)
        if (extension == c.extension)
            container = &c;
    if (container == nullptr)
        throw UsageError ("cannot tell the format of " + output.describe().toStdString()
                          + " from its extension: use .wav, .aiff, .flac, .w64 or .rf64");

    const auto isFlac = container->format == SF_FORMAT_FLAC;
    // With no options the result is 32-bit float, described as '32-bit float WAV', and FLAC gives
    // 24-bit integer. --bits alone picks integer, and --float picks float at 32 bits, or at 64
    // bits with --bits 64.
    const auto bits = samples.bits.value_or (isFlac && ! samples.isFloat ? 24 : 32);
    const auto isFloat = samples.isFloat || (! samples.bits.has_value() && ! isFlac);

    SoundFileFormat result;
    if (isFloat)
    {
        if (bits != 32 && bits != 64)
            throw UsageError ("float samples have 32 or 64 bits, not " + std::to_string (bits));
        result.format = container->format | (bits == 64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT);
    }
    else
    {
        const auto subtype = integerSubtype (container->format, bits);
        // --bits 64 without --float lands here, and the message hints to add --float.
        if (subtype == 0)
            throw UsageError ("integer samples have 8, 16, 24 or 32 bits, not " + std::to_string (bits)
                              + (bits == 64 ? " (add --float for 64-bit float)" : ""));
        result.format = container->format | subtype;
    }
    result.description = juce::String (bits) + "-bit " + (isFloat ? "float " : "") + container->name;

    SF_INFO info {};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = result.format;
    // libsndfile is asked whether the container accepts this sample type, rate and channel count,
    // so a combination it cannot write fails here as a UsageError rather than at open.
    if (sf_format_check (&info) == SF_FALSE)
        throw UsageError (output.describe().toStdString() + ": " + container->name + " cannot hold " + std::to_string (bits)
                          + "-bit " + (isFloat ? "float" : "integer") + " samples");
    return result;
}

SoundFileWriter::SoundFileWriter (OutputFile& outputIn, const SoundFileFormat& format, int channelsIn, int sampleRate)
    : output (outputIn), channels (channelsIn)
{
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format.format;
    // The descriptor belongs to the OutputFile, and SF_FALSE keeps the library from closing it.
    file.reset (sf_open_fd (output.openTemporary(), SFM_WRITE, &info, SF_FALSE));
    if (file == nullptr)
        throw RenderError ("cannot write " + output.describe().toStdString() + ": " + sf_strerror (nullptr));
    if (format.isInteger())
        sf_command (file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void SoundFileWriter::write (const juce::AudioBuffer<float>& block, int numFrames)
{
    interleaved.resize ((size_t) (numFrames * channels));
    for (int c = 0; c < channels; ++c)
    {
        const auto* samples = block.getReadPointer (c);
        for (int i = 0; i < numFrames; ++i)
        {
            const auto level = std::abs (samples[i]);
            peakLevel = std::max (peakLevel, level);
            // Counts samples whose magnitude is strictly above 1.0, over every channel, so a
            // sample of exactly 1.0 is not counted.
            beyondFullScale += level > 1.0f ? 1 : 0;
            interleaved[(size_t) (i * channels + c)] = samples[i];
        }
    }
    if (sf_writef_float (file.get(), interleaved.data(), numFrames) != numFrames)
        throw RenderError ("cannot write " + output.describe().toStdString() + ": " + sf_strerror (file.get()));
}

void SoundFileWriter::commit()
{
    // Closing lets the library finish the header. The handle is released first so it is not closed
    // twice, and only a clean close lets OutputFile commit.
    const auto error = sf_close (file.release());
    if (error != 0)
        throw RenderError ("cannot write " + output.describe().toStdString() + ": " + sf_error_number (error));
    output.commit();
}
