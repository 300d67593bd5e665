// kelvane-render with the user's files: what it writes where, what it refuses,
// what it reads from damaged files, and how faithfully it converts formats
// and rates. Everything runs through the built binary on files in a
// temporary folder.

#include "RenderToolRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here so that posix_spawn below can hand the test's own environment to the tool.
extern char** environ;

using namespace render_tool;

namespace
{
// Each test gets its own scratch folder. Every test starts from in.wav, which is two channels of
// 4800 frames at 48000 Hz (0.1 s), so folder listings always include in.wav.
struct RenderToolFiles : ::testing::Test, ScratchFolder
{
    RenderToolFiles() { writeAudio (path ("in.wav"), noise (2, 4800), 48000); }

    // Uses a fixed seed, so every run gets the same samples, each in [-0.5, 0.5). That keeps them
    // well inside full scale and lets any format hold them without clipping.
    static juce::AudioBuffer<float> noise (int channels, int frames)
    {
        juce::AudioBuffer<float> buffer (channels, frames);
        juce::Random random (3);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    // A render that passes the input through unchanged.
    ToolResult renderInto (const juce::String& out, const juce::StringArray& extra = {}, const juce::StringArray& environment = {})
    {
        // With bypass on and no tail, the output must hold exactly the input's frames. Tests can
        // therefore compare samples for exact equality rather than for closeness.
        juce::StringArray args { "--in", pathText ("in.wav"), "--out", out, "--set", "bypass=on", "--tail", "0" };
        args.addArray (extra);
        // The environment list goes to runTool unchanged. The read-only test below uses it to put
        // a command in front of the tool.
        return runTool (args, environment);
    }

    juce::StringArray namesInFolder (const juce::File& where) const
    {
        // Lists files and folders one level down, not recursively. The case-sensitive sort gives a
        // fixed order, so the result can be compared with literal arrays.
        juce::StringArray names;
        for (const auto& file : where.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    mode_t modeOf (const juce::File& file) const
    {
        struct stat info {};
        // Uses lstat, so a symlink reports its own type and not its target's. If the call fails,
        // the zero-initialised struct makes the mode 0.
        lstat (file.getFullPathName().toRawUTF8(), &info);
        return info.st_mode;
    }
};

bool sameSamples (const Audio& a, const Audio& b)
{
    // Buffers of different shape never match. Otherwise every sample must be exactly equal; there
    // is no tolerance.
    if (a.samples.getNumChannels() != b.samples.getNumChannels() || a.samples.getNumSamples() != b.samples.getNumSamples())
        return false;
    for (int c = 0; c < a.samples.getNumChannels(); ++c)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
            if (a.samples.getSample (c, i) != b.samples.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST_F (RenderToolFiles, ADeviceIsWrittenToAndStaysADevice)
{
    // The null device's numbers, on a node of our own.
    if (mknod (pathText ("sink").toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";

    // A passthrough render into the device node. Afterwards the node must still be a character
    // device, and the folder must hold nothing new, such as a leftover temporary file.
    const auto result = renderInto (pathText ("sink"));
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (S_ISCHR (modeOf (path ("sink"))));
    EXPECT_EQ (namesInFolder (folder), juce::StringArray ({ "in.wav", "sink" }));
}

TEST_F (RenderToolFiles, AFifoGetsTheWholeFileAndStaysAFifo)
{
    ASSERT_EQ (mkfifo (pathText ("pipe").toRawUTF8(), 0644), 0);
    juce::MemoryBlock received;
    // Opening a FIFO for reading blocks until a writer opens it. The reader therefore runs on its
    // own thread, which collects everything the tool writes until the tool closes the pipe.
    std::thread reader ([&]
    {
        juce::FileInputStream stream (path ("pipe"));
        stream.readIntoMemoryBlock (received);
    });

    const auto result = renderInto (pathText ("pipe"));
    // Joined before any assertion, so a failed ASSERT never leaves a joinable thread behind.
    reader.join();
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (S_ISFIFO (modeOf (path ("pipe"))));

    // The bytes that came through the pipe are saved as a file, so they can be decoded and
    // compared with the input like any other output.
    path ("received.wav").replaceWithData (received.getData(), received.getSize());
    EXPECT_TRUE (sameSamples (readAudio (path ("received.wav")), readAudio (path ("in.wav"))));
}

TEST_F (RenderToolFiles, ASymlinkIsWrittenThroughAndTheTargetKeepsItsMode)
{
    path ("real.wav").replaceWithText ("old");
    ASSERT_EQ (chmod (pathText ("real.wav").toRawUTF8(), 0640), 0);
    // A relative link, link.wav pointing at real.wav. The target starts as text with mode 0640.
    ASSERT_EQ (symlink ("real.wav", pathText ("link.wav").toRawUTF8()), 0);

    const auto result = renderInto (pathText ("link.wav"));
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The link must still be a link, the target must keep mode 0640, and the new audio must land
    // in the target. The folder must gain no file of its own.
    EXPECT_TRUE (S_ISLNK (modeOf (path ("link.wav"))));
    EXPECT_EQ (modeOf (path ("real.wav")) & 07777, 0640u);
    EXPECT_TRUE (sameSamples (readAudio (path ("real.wav")), readAudio (path ("in.wav"))));
    EXPECT_EQ (namesInFolder (folder), juce::StringArray ({ "in.wav", "link.wav", "real.wav" }));
}

TEST_F (RenderToolFiles, AReadOnlyFolderIsRefusedAndLeftAlone)
{
    const auto readOnly = path ("locked");
    ASSERT_TRUE (readOnly.createDirectory());
    readOnly.getChildFile ("out.wav").replaceWithText ("old");
    // The file itself is writable by anyone; only its folder (0555) is not. The refusal therefore
    // has to come from the folder check, not from the file's mode.
    ASSERT_EQ (chmod (readOnly.getChildFile ("out.wav").getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ (chmod (readOnly.getFullPathName().toRawUTF8(), 0555), 0);

    // Root may write anywhere, so the tool runs as nobody then (env runs
    // setpriv, which runs the tool).
    const auto asNobody = geteuid() == 0 ? juce::StringArray { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" }
                                         : juce::StringArray {};
    const auto result = renderInto (readOnly.getChildFile ("out.wav").getFullPathName(), {}, asNobody);
    // Write permission is given back straight after the run, before any check, so the folder does
    // not stay locked.
    chmod (readOnly.getFullPathName().toRawUTF8(), 0755);

    // Exit code 2 is what every refusal in these tests must return. The old file must keep its
    // contents, and no temporary file may be left beside it.
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("its folder cannot be written")) << result.output;
    EXPECT_EQ (namesInFolder (readOnly), juce::StringArray ({ "out.wav" }));
    EXPECT_EQ (readOnly.getChildFile ("out.wav").loadFileAsString(), "old");
}

TEST_F (RenderToolFiles, AnInterruptedRenderLeavesNoTemporaryFile)
{
    // The same run is repeated for each signal, and out.wav is reset to "old" each time.
    for (const auto signalNumber : { SIGINT, SIGTERM })
    {
        path ("out.wav").replaceWithText ("old");
        const std::string tool = KELVANE_RENDER_PATH, bundle = KELVANE_VST3_BUNDLE, out = pathText ("out.wav").toStdString();
        // Runs the tool directly rather than through runTool, so the test has the pid to signal
        // while the render is still going.
        std::vector<std::string> args { tool, "--plugin", bundle, "--demo", "--tail", "3000", "--quiet", "--out", out };
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back (arg.data());
        argv.push_back (nullptr);

        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);

        // Killed while its temporary file is there, half written.
        bool rendering = false;
        // Polls every 50 ms for up to 600 rounds (30 s). More than two names (in.wav and out.wav)
        // means the tool's temporary file has appeared.
        for (int wait = 0; wait < 600 && ! rendering; ++wait)
        {
            rendering = namesInFolder (folder).size() > 2;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        EXPECT_TRUE (rendering);
        kill (pid, signalNumber);
        int status = 0;
        waitpid (pid, &status, 0);

        // The tool must die from the very signal it was sent, not exit normally. Afterwards its
        // temporary file must be gone and out.wav must still read "old".
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << signalNumber;
        EXPECT_EQ (namesInFolder (folder), juce::StringArray ({ "in.wav", "out.wav" })) << signalNumber;
        EXPECT_EQ (path ("out.wav").loadFileAsString(), "old");
    }
}

// The input is not audio at all: had it been read first, that would be the
// complaint.
TEST_F (RenderToolFiles, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeAnythingIsRead)
{
    // x.wav has three aliases: soft.wav, hard.wav, and the path sub/../x.wav. dangling.wav points
    // at new.wav, which does not exist, so it names the same place as a later --dry-out new.wav.
    path ("x.wav").replaceWithText ("not audio");
    ASSERT_EQ (symlink ("x.wav", pathText ("soft.wav").toRawUTF8()), 0);
    ASSERT_EQ (link (pathText ("x.wav").toRawUTF8(), pathText ("hard.wav").toRawUTF8()), 0);
    ASSERT_EQ (symlink ("new.wav", pathText ("dangling.wav").toRawUTF8()), 0);
    path ("sub").createDirectory();

    const auto x = pathText ("x.wav");
    // Each case pairs the arguments with the text the refusal must contain. The cases cover the
    // input, the sidechain, and clashes between two outputs.
    const std::pair<juce::StringArray, const char*> cases[] = {
        { { "--in", x, "--out", x }, "refusing to write over the input file" },
        { { "--in", x, "--out", pathText ("soft.wav") }, "refusing to write over the input file" },
        { { "--in", x, "--out", pathText ("hard.wav") }, "refusing to write over the input file" },
        { { "--in", x, "--out", pathText ("sub/../x.wav") }, "refusing to write over the input file" },
        { { "--in", x, "--out", pathText ("o.wav"), "--dry-out", pathText ("soft.wav") }, "refusing to write over the input file" },
        { { "--demo", "--sidechain", x, "--out", pathText ("hard.wav") }, "refusing to write over the sidechain file" },
        { { "--in", x, "--out", pathText ("new.wav"), "--dry-out", pathText ("new.wav") }, "is also another output" },
        { { "--in", x, "--out", pathText ("new.wav"), "--dry-out", pathText ("dangling.wav") }, "is also another output" },
        { { "--in", x, "--out", pathText ("o.wav"), "--state-out", pathText ("o.wav") }, "is also another output" },
    };
    for (const auto& [args, message] : cases)
    {
        const auto result = runTool (args);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (message)) << args.joinIntoString (" ") << "\n" << result.output;
        // After each case x.wav is untouched and the listing is unchanged. So o.wav and new.wav
        // must never be created, not even briefly left behind.
        EXPECT_EQ (path ("x.wav").loadFileAsString(), "not audio");
        EXPECT_EQ (namesInFolder (folder), juce::StringArray ({ "dangling.wav", "hard.wav", "in.wav", "soft.wav", "sub", "x.wav" }));
    }
}

// What a recorder that crashed leaves: sizes that promise more than is there.
TEST_F (RenderToolFiles, AnUnfinishedWavIsReadUpToItsEndWithOneWarning)
{
    // Builds a 16-bit mono PCM WAV at 48000 Hz with a 44-byte header. Both size fields are taken
    // as given, while the data holds `frames` real samples of 2 bytes each.
    const auto wav = [] (juce::uint32 riffSize, juce::uint32 dataSize, int frames)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) riffSize);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (1);
        out.writeInt (48000);
        out.writeInt (96000);
        out.writeShort (2);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt ((int) dataSize);
        for (int i = 0; i < frames; ++i)
            out.writeShort ((short) (i * 37 % 20000 - 10000));
        return out.getMemoryBlock();
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int frames;
    };
    // Case 1 has 2000 data bytes, but both sizes promise 48000. Case 2 has both sizes set to all
    // ones. Case 3 has a RIFF size that fits the data, but a data size that promises 10000 frames.
    const Case cases[] = {
        { "sizes too large", wav (36 + 48000, 48000, 1000), 1000 },
        { "sizes never written", wav (0xffffffffu, 0xffffffffu, 1000), 1000 },
        { "data size too large only", wav (36 + 2000, 20000, 1000), 1000 },
    };
    for (const auto& c : cases)
    {
        path ("cut.wav").replaceWithData (c.bytes.getData(), c.bytes.getSize());
        const auto result = runTool ({ "--in", pathText ("cut.wav"), "--out", pathText ("out.wav"), "--set", "bypass=on", "--tail", "0" });
        ASSERT_EQ (result.exitCode, 0) << c.name << "\n" << result.output;
        // The warning must be the first line of the output. The second check finds no other
        // occurrence of "warning" anywhere.
        EXPECT_EQ (juce::StringArray::fromLines (result.output).indexOf ("kelvane-render: warning: input file '" + pathText ("cut.wav")
                                                                         + "' ends early (unfinished or truncated); reading the 1000 frames it holds"),
                   0)
            << c.name << "\n" << result.output;
        EXPECT_EQ (result.output.indexOf ("warning"), result.output.lastIndexOf ("warning")) << "one warning";

        // With bypass on, the output must hold exactly the 1000 frames that are really there,
        // sample for sample.
        const auto out = readAudio (path ("out.wav")), in = readAudio (path ("cut.wav"));
        ASSERT_EQ (out.samples.getNumSamples(), c.frames) << c.name;
        EXPECT_TRUE (sameSamples (out, in)) << c.name;
    }

    // The header promises 1000 frames, but none follow. Reading up to the end gives nothing, so
    // this is an error (exit 2) and no output file is made.
    const auto headerOnly = wav (36 + 2000, 2000, 0);
    path ("empty.wav").replaceWithData (headerOnly.getData(), headerOnly.getSize());
    const auto result = runTool ({ "--in", pathText ("empty.wav"), "--out", pathText ("out2.wav") });
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.output.contains ("'" + pathText ("empty.wav") + "' has no audio data")) << result.output;
    EXPECT_FALSE (path ("out2.wav").exists());
}

TEST_F (RenderToolFiles, StandardInputAndOutputCarryWav)
{
    // "-" stands for standard input and standard output. The report goes to report.txt through
    // stderr, so stdout carries only the WAV bytes.
    const auto result = runShell ("cat in.wav | kelvane-render --in - --out - --set bypass=on --tail 0 > out.wav 2> report.txt", folder);
    ASSERT_EQ (result.exitCode, 0) << path ("report.txt").loadFileAsString();
    EXPECT_TRUE (path ("report.txt").loadFileAsString().contains ("processed: standard output (32-bit float WAV, 2 ch, 48000 Hz"));
    EXPECT_TRUE (sameSamples (readAudio (path ("out.wav")), readAudio (path ("in.wav"))));
}

namespace
{
struct Frames
{
    std::vector<int> integers;
    std::vector<double> reals;
    SF_INFO info {};
};

Frames readFrames (const juce::File& file)
{
    Frames frames;
    // If sf_open fails, both vectors stay empty and info stays zero. Any comparison made
    // afterwards then fails on frames or format.
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &frames.info);
    if (handle == nullptr)
        return frames;
    const auto count = (size_t) (frames.info.frames * frames.info.channels);
    frames.integers.resize (count);
    frames.reals.resize (count);
    // The same frames are read twice, first as ints and then, after seeking back to the start, as
    // doubles. The two views catch differences that either one alone might hide.
    sf_readf_int (handle, frames.integers.data(), frames.info.frames);
    sf_seek (handle, 0, SEEK_SET);
    sf_readf_double (handle, frames.reals.data(), frames.info.frames);
    sf_close (handle);
    return frames;
}

// Random full-range samples that the format holds exactly; 64-bit float
// files get values a 32-bit float holds, which is what the plug-in computes in.
void writeFixture (const juce::File& file, int format, int channels, int frames)
{
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = 48000;
    info.format = format;
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    // A failure returns from this function only, so the calling test goes on to the tool and fails
    // there.
    ASSERT_NE (handle, nullptr) << sf_strerror (nullptr);
    juce::Random random (11);
    const auto subtype = format & SF_FORMAT_SUBMASK;
    if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE)
    {
        std::vector<double> samples ((size_t) (channels * frames));
        for (auto& sample : samples)
            sample = (double) (random.nextFloat() * 1.8f - 0.9f);
        sf_writef_double (handle, samples.data(), frames);
    }
    else
    {
        std::vector<int> samples ((size_t) (channels * frames));
        for (auto& sample : samples)
            sample = random.nextInt();
        // The format keeps only as many bits as it holds. The test therefore compares against the
        // input file read back, not against these ints.
        samples[0] = std::numeric_limits<int>::min(); // both ends of the range
        samples[1] = std::numeric_limits<int>::max();
        sf_writef_int (handle, samples.data(), frames);
    }
    sf_close (handle);
}
} // namespace

TEST_F (RenderToolFiles, FormatsRoundTripBitForBitWhereTheyCan)
{
    struct Case
    {
        const char* extension;
        int format;
        juce::StringArray options;
        // For 32-bit PCM only closeness is checked: the reals must agree to within 1e-7.
        bool exact = true; // 32-bit integers do not fit the plug-in's 32-bit floats
    };
    const Case cases[] = {
        { "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, { "--bits", "8" } },
        { "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, { "--bits", "16" } },
        { "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, { "--bits", "24" } },
        { "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, { "--bits", "32" }, false },
        { "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {} },
        { "wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, { "--float", "--bits", "64" } },
        { "wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, { "--bits", "24" } },
        { "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, { "--bits", "8" } },
        { "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, { "--bits", "16" } },
        { "aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, { "--float" } },
        { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, { "--bits", "8" } },
        { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, { "--bits", "16" } },
        { "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, {} },
        { "w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, { "--bits", "24" } },
        { "w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, {} },
        { "rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, { "--bits", "16" } },
        { "rf64", SF_FORMAT_RF64 | SF_FORMAT_DOUBLE, { "--float", "--bits", "64" } },
    };

    for (const auto& c : cases)
    {
        // The format in hex tells the cases apart in failure messages, because several share an
        // extension and options.
        const auto name = juce::String (c.extension) + " " + c.options.joinIntoString (" ") + " from " + juce::String::toHexString (c.format);
        const auto in = path (juce::String ("in.") + c.extension), out = path (juce::String ("out.") + c.extension);
        writeFixture (in, c.format, 2, 3000);

        juce::StringArray args { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--set", "bypass=on", "--tail", "0" };
        args.addArray (c.options);
        const auto result = runTool (args);
        ASSERT_EQ (result.exitCode, 0) << name << "\n" << result.output;

        const auto original = readFrames (in), copy = readFrames (out);
        // A WAVEX input is expected to come back as plain WAV with the same subtype. The
        // byte-order bits are masked off the output's format before comparing.
        const auto expectedFormat = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX ? (c.format & SF_FORMAT_SUBMASK) | SF_FORMAT_WAV : c.format;
        EXPECT_EQ (copy.info.format & ~SF_FORMAT_ENDMASK, expectedFormat) << name;
        EXPECT_EQ (copy.info.samplerate, 48000) << name;
        ASSERT_EQ (copy.info.frames, original.info.frames) << name;
        ASSERT_EQ (copy.info.channels, 2) << name;
        if (c.exact)
        {
            EXPECT_EQ (copy.integers, original.integers) << name;
            EXPECT_EQ (copy.reals, original.reals) << name;
        }
        else
            for (size_t i = 0; i < original.reals.size(); ++i)
                ASSERT_NEAR (copy.reals[i], original.reals[i], 1.0e-7) << name << " at " << i;
    }
}

TEST_F (RenderToolFiles, IntegerOutputClipsAndTheReportSaysSo)
{
    juce::AudioBuffer<float> loud (1, 1000);
    for (int i = 0; i < loud.getNumSamples(); ++i)
        loud.setSample (0, i, i % 10 == 0 ? (i % 20 == 0 ? 2.0f : -2.0f) : 0.25f);
    writeAudio (path ("loud.wav"), loud, 48000);

    const auto result = runTool ({ "--in", pathText ("loud.wav"), "--out", pathText ("out.wav"), "--bits", "16", "--set", "bypass=on", "--tail", "0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("peak:      6.0 dBFS, 100 samples beyond full scale (clipped)")) << result.output;

    const auto out = readFrames (path ("out.wav"));
    ASSERT_EQ (out.info.frames, 1000);
    // sf_readf_int scales 16-bit samples up to the int range. So the clipped +2.0 reads as 32767 *
    // 65536, -2.0 as -32768 * 65536, and 0.25 as 8192 * 65536.
    EXPECT_EQ (out.integers[0], 32767 * 65536);
    EXPECT_EQ (out.integers[10], -32768 * 65536);
    EXPECT_EQ (out.integers[1], 8192 * 65536);
}

TEST_F (RenderToolFiles, ResamplingRejectsAliasesAndKeepsTime)
{
    // A 30 kHz tone has no place below 24 kHz: nothing of it may fold back.
    juce::AudioBuffer<float> tone (1, 96000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 30000.0 * i / 96000.0));
    writeAudio (path ("tone.wav"), tone, 96000);
    // One second at 96000 Hz must come out as exactly 48000 frames at 48000 Hz.
    auto result = runTool ({ "--in", pathText ("tone.wav"), "--out", pathText ("tone48.wav"), "--rate", "48000", "--set", "bypass=on", "--tail", "0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto low = readAudio (path ("tone48.wav"));
    ASSERT_EQ (low.sampleRate, 48000);
    ASSERT_EQ (low.samples.getNumSamples(), 48000);
    // Away from the ends, where starting and stopping the tone is a click of every frequency.
    const auto level = low.samples.getRMSLevel (0, 12000, 24000);
    // The middle half of the output must be at least 90 dB below the input tone's RMS. The -300 dB
    // floor keeps silence from producing minus infinity.
    EXPECT_LT (juce::Decibels::gainToDecibels (level / tone.getRMSLevel (0, 0, tone.getNumSamples()), -300.0f), -90.0f);

    struct Case
    {
        int from, to;
    };
    for (const auto& c : { Case { 44100, 48000 }, Case { 48000, 8000 }, Case { 48000, 96000 }, Case { 96000, 44100 } })
    {
        juce::AudioBuffer<float> impulse (1, c.from);
        impulse.clear();
        // The impulse sits a third of the way in. For 44100 to 48000 it is at frame 14700, so it
        // is expected at 14700 * 48000 / 44100 = 16000, give or take one frame.
        const auto at = c.from / 3;
        impulse.setSample (0, at, 1.0f);
        writeAudio (path ("impulse.wav"), impulse, c.from);
        result = runTool ({ "--in", pathText ("impulse.wav"), "--out", pathText ("moved.wav"), "--rate", juce::String (c.to), "--set", "bypass=on", "--tail", "0" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto moved = readAudio (path ("moved.wav"));
        ASSERT_EQ (moved.samples.getNumSamples(), c.to) << c.from << " to " << c.to;
        const auto* samples = moved.samples.getReadPointer (0);
        // Finds the sample with the largest magnitude, which is the peak's position whatever its
        // sign.
        const auto peak = std::max_element (samples, samples + c.to, [] (float a, float b) { return std::abs (a) < std::abs (b); }) - samples;
        EXPECT_NEAR ((double) peak, (double) at * c.to / c.from, 1.0) << c.from << " to " << c.to;
        // At a lower rate the impulse is band-limited but still there, not lost between samples.
        EXPECT_GT (std::abs (samples[peak]), 0.5f * std::min (1.0f, (float) c.to / (float) c.from)) << c.from << " to " << c.to;
    }
}
