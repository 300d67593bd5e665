// kelvane-render as users run it: a separate process hosting the built bundle.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
struct ToolResult
{
    int exitCode = -1;
    juce::String output;
};

// `environment` holds NAME=VALUE settings for the tool's process, such as a
// HOME of its own, under which it finds its user preset folder.
ToolResult runTool (const juce::StringArray& args, const juce::StringArray& environment = {})
{
    juce::StringArray command { "env" };
    command.addArray (environment);
    command.addArray ({ KELVANE_RENDER_PATH, "--plugin", KELVANE_VST3_BUNDLE });
    command.addArray (args);

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    ToolResult result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

struct Wav
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

Wav readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    Wav wav;
    if (reader == nullptr)
        return wav;
    wav.sampleRate = reader->sampleRate;
    wav.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&wav.samples, 0, wav.samples.getNumSamples(), 0, true, true);
    return wav;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (file.createOutputStream().release(), rate, (unsigned) samples.getNumChannels(), 24, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

class RenderTool : public ::testing::Test
{
protected:
    juce::File path (const char* name) const { return folder.getChildFile (name); }
    juce::String pathText (const char* name) const { return path (name).getFullPathName(); }

    juce::TemporaryFile scratch;
    juce::File folder = [this] { scratch.getFile().createDirectory(); return scratch.getFile(); }();
};
} // namespace

TEST_F (RenderTool, InfoListsIdentityLayoutsAndTheParametersInOrder)
{
    const auto result = runTool ({ "--info" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_TRUE (result.output.contains ("Kelvane 1.0.4 by Quendra Audio"));
    EXPECT_TRUE (result.output.contains ("category Fx|Delay"));
    EXPECT_TRUE (result.output.contains ("Sidechain"));

    const char* expectedOrder[] = { "delayMs", "feedback", "mix", "sync", "division", "lock", "lockSat", "lockRing",
                                    "filterType", "filterHz", "filterRes", "pingPong", "width", "scDuck", "scAttack",
                                    "scRelease", "scSource", "outGain", "srcMute", "bypass", "filterEnv", "lockJitter",
                                    "lockTimeOffset", "inGain" };
    int previous = -1;
    for (const auto* id : expectedOrder)
    {
        const auto at = result.output.indexOf (juce::String ("  ") + id + " ");
        EXPECT_GT (at, previous) << id;
        previous = at;
    }

    EXPECT_TRUE (result.output.contains ("Delay Time        1.0 to 4000.0       ms    default 375.0"));
    EXPECT_TRUE (result.output.contains ("default 1/8."));
    EXPECT_TRUE (result.output.matchesWildcard ("*mono*-> mono*sidechain none, mono, stereo*", false));
}

TEST_F (RenderTool, RendersTheDemoWithItsTail)
{
    const auto result = runTool ({ "--demo", "--out", pathText ("wet.wav"), "--dry-out", pathText ("dry.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto wet = readWav (path ("wet.wav"));
    const auto dry = readWav (path ("dry.wav"));
    EXPECT_EQ (wet.sampleRate, 48000.0);
    EXPECT_EQ (wet.samples.getNumChannels(), 2);
    // Default feedback 0.4 at 375 ms: eight repeats to fall by 60 dB, plus 1.2 s.
    EXPECT_EQ (wet.samples.getNumSamples(), dry.samples.getNumSamples() + (int) std::ceil (4.2 * 48000.0));
    // Once the music stops, the echoes carry on where the dry signal has died away.
    const auto afterMusic = (int) (4.5 * 48000.0), length = 48000;
    EXPECT_GT (wet.samples.getRMSLevel (0, afterMusic, length), 3.0f * dry.samples.getRMSLevel (0, afterMusic, length));
}

TEST_F (RenderTool, RendersAMonoFileAtAnotherRate)
{
    juce::AudioBuffer<float> click (1, 4410);
    click.clear();
    click.setSample (0, 100, 0.5f);
    writeWav (path ("in.wav"), click, 44100.0);

    const auto result = runTool ({ "--in", pathText ("in.wav"), "--out", pathText ("out.wav"), "--rate", "96000",
                                   "--set", "sync=off", "--set", "delayMs=50", "--set", "feedback=0", "--tail", "0.5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto out = readWav (path ("out.wav"));
    EXPECT_EQ (out.sampleRate, 96000.0);
    EXPECT_EQ (out.samples.getNumChannels(), 1);
    EXPECT_EQ (out.samples.getNumSamples(), 9600 + 48000);
}

TEST_F (RenderTool, StateRoundTripsThroughFiles)
{
    auto result = runTool ({ "--set", "sync=off", "--set", "delayMs=250", "--set", "filterType=notch", "--state-out",
                             pathText ("a.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    result = runTool ({ "--state-in", pathText ("a.state"), "--state-out", pathText ("b.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock chunk;
    ASSERT_TRUE (path ("b.state").loadFileAsData (chunk));
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()), 4), "VC2!");
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "delayMs")->getDoubleAttribute ("value"), 250.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "sync")->getDoubleAttribute ("value"), 0.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "filterType")->getDoubleAttribute ("value"), 2.0);
}

TEST_F (RenderTool, BadInputGetsOneClearMessageAndNoOutput)
{
    path ("dir.wav").createDirectory();
    path ("text.wav").replaceWithText ("not audio");
    juce::AudioBuffer<float> quad (4, 100);
    quad.clear();
    writeWav (path ("quad.wav"), quad, 48000.0);
    path ("keep.wav").replaceWithText ("existing");

    struct Case
    {
        juce::StringArray args;
        const char* message;
        juce::StringArray environment {};
    };
    const auto out = pathText ("keep.wav");
    const Case cases[] = {
        { { "--in", pathText ("missing.wav"), "--out", out }, "does not exist" },
        { { "--in", pathText ("dir.wav"), "--out", out }, "is a folder" },
        { { "--in", pathText ("text.wav"), "--out", out }, "is not a WAV file" },
        { { "--in", pathText ("quad.wav"), "--out", out }, "has 4 channels" },
        { { "--demo", "--out", out, "--set", "bogus=1" }, "unknown parameter ID 'bogus'" },
        { { "--demo", "--out", out, "--set", "delayMs=5000" }, "out of range (1 to 4000)" },
        { { "--demo", "--out", out, "--set", "feedback=lots" }, "must be a number" },
        { { "--demo", "--out", out, "--set", "division=1/5" }, "is not a choice of division" },
        { { "--demo", "--out", out, "--set", "delayMs" }, "expected ID=VALUE" },
        { { "--demo", "--out", out, "--at", "soon", "lock=on" }, "--at time in seconds must be a number" },
        { { "--demo", "--out", out, "--at", "-1", "lock=on" }, "must be between" },
        { { "--demo", "--out", out, "--block", "0" }, "--block must be between" },
        { { "--demo", "--out", out, "--tempo", "nan" }, "--tempo must be a number" },
        { { "--demo", "--out", out, "--state-in", pathText ("nope.state") }, "state file" },
        { { "--demo", "--out", out, "--preset", pathText ("text.wav") }, "is not a valid Kelvane preset" },
        { { "--demo", "--out", out, "--preset", pathText ("nope.kelvanepreset") }, "preset file" },
        { { "--demo", "--out", out, "--sidechain", pathText ("text.wav") }, "sidechain file" },
        { { "--demo", "--out", pathText ("no/such/folder/x.wav") }, "folder does not exist" },
        { { "--demo" }, "--out FILE is required" },
        { { "--demo", "--out", out, "--editor-snapshot", pathText ("editor.png") }, "needs a display", { "-u", "DISPLAY" } },
        { { "--frobnicate" }, "unknown option" },
        { {}, "nothing to do" },
    };

    for (const auto& c : cases)
    {
        const auto result = runTool (c.args, c.environment);
        EXPECT_NE (result.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << c.args.joinIntoString (" ") << "\n" << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_EQ (path ("keep.wav").loadFileAsString(), "existing");
    }

    const auto result = runTool ({ "--plugin", pathText ("Missing.vst3"), "--info" });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("plug-in not found"));
}

TEST_F (RenderTool, LockingTheDemoMakesAnEndlessLoop)
{
    const auto result = runTool ({ "--demo", "--out", pathText ("locked.wav"), "--at", "2", "lock=on" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // An infinite tail is capped at 30 seconds after the 7-second demo.
    const auto out = readWav (path ("locked.wav"));
    ASSERT_EQ (out.samples.getNumSamples(), 37 * 48000);

    // Long after the music, the 375 ms loop still plays at a steady level.
    const auto loop = 18000;
    const auto a = out.samples.getRMSLevel (0, 30 * 48000, loop * 4);
    const auto b = out.samples.getRMSLevel (0, 30 * 48000 + loop * 4, loop * 4);
    EXPECT_GT (a, 0.02f);
    EXPECT_NEAR (a, b, a * 0.01f);
}

TEST_F (RenderTool, SettledBypassPassesTheInputBitForBit)
{
    juce::AudioBuffer<float> noise (2, 24000);
    juce::Random random (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (path ("noise.wav").createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }

    const auto result = runTool ({ "--in", pathText ("noise.wav"), "--out", pathText ("bypassed.wav"), "--set",
                                   "bypass=on", "--set", "inGain=6", "--set", "feedback=0.8", "--tail", "0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto out = readWav (path ("bypassed.wav"));
    ASSERT_EQ (out.samples.getNumSamples(), noise.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            ASSERT_EQ (out.samples.getSample (c, i), noise.getSample (c, i)) << c << ", " << i;
}

TEST_F (RenderTool, PresetLoadsBeforeSetAndStateSavesAsAPreset)
{
    path ("Glass Hall.kelvanepreset").replaceWithText (R"(<PARAMS>
  <PARAM id="delayMs" value="812.3"/><PARAM id="sync" value="0"/><PARAM id="lock" value="1"/>
  <PARAM id="feedback" value="0.7"/><PARAM id="mix" value="0.25"/>
</PARAMS>)");
    const juce::StringArray home { "HOME=" + pathText ("home") };
    const auto presets = path ("home").getChildFile (".config/Quendra/Kelvane/Presets");

    auto result = runTool ({ "--preset", pathText ("Glass Hall.kelvanepreset"), "--set", "feedback=0.2", "--state-out",
                             pathText ("a.state"), "--save-preset", " Mine " },
                           home);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("preset:    " + presets.getChildFile ("Mine.kelvanepreset").getFullPathName()))
        << result.output;

    juce::MemoryBlock chunk;
    ASSERT_TRUE (path ("a.state").loadFileAsData (chunk));
    const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("quendraPresetName"), "Glass Hall");

    const auto saved = juce::parseXML (presets.getChildFile ("Mine.kelvanepreset"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("quendraPresetName"), "Mine");
    for (const auto& xml : { state.get(), saved.get() })
    {
        const auto value = [xml] (const char* id) { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
        EXPECT_NEAR (value ("delayMs"), 812.3, 1.0e-4);
        EXPECT_EQ (value ("sync"), 0.0);
        EXPECT_EQ (value ("lock"), 0.0);
        EXPECT_NEAR (value ("feedback"), 0.2, 1.0e-6);
        EXPECT_NEAR (value ("mix"), 0.25, 1.0e-6);
        EXPECT_EQ (value ("width"), 1.0); // absent from the preset: its default
    }

    result = runTool ({ "--save-preset", "Mine" }, home);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (presets.getChildFile ("Mine(2).kelvanepreset").existsAsFile());
}

TEST_F (RenderTool, PresetSaveFailuresAreReported)
{
    path ("blocked").createDirectory();
    path ("blocked/.config").replaceWithText ("a file where the settings folder should be");

    struct Case
    {
        juce::String name, home, message;
    };
    const Case cases[] = {
        { "  ", pathText ("home"), "Enter a preset name." },
        { "Fine", pathText ("blocked"), "Could not open the preset folder." },
    };
    for (const auto& c : cases)
    {
        const auto result = runTool ({ "--save-preset", c.name }, { "HOME=" + c.home });
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("cannot save preset '" + c.name + "': " + c.message)) << result.output;
        EXPECT_FALSE (result.output.contains ("preset: "));
    }
}

TEST_F (RenderTool, EveryFactoryPresetRendersTheDemo)
{
    const auto presets = juce::File (KELVANE_SOURCE_DIR).getChildFile ("resources/presets")
                             .findChildFiles (juce::File::findFiles, false, "*.kelvanepreset");
    ASSERT_GE (presets.size(), 8);

    for (const auto& preset : presets)
    {
        const auto name = preset.getFileNameWithoutExtension();
        const auto result = runTool ({ "--preset", preset.getFullPathName(), "--demo", "--tail", "1", "--out",
                                       pathText ("out.wav") });
        ASSERT_EQ (result.exitCode, 0) << name << "\n" << result.output;

        const auto out = readWav (path ("out.wav"));
        ASSERT_EQ (out.samples.getNumChannels(), 2) << name;
        bool finite = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.samples.getNumSamples(); ++i)
                finite = finite && std::isfinite (out.samples.getSample (c, i));
        EXPECT_TRUE (finite) << name;
        EXPECT_GT (out.samples.getRMSLevel (0, 0, out.samples.getNumSamples()), 0.01f) << name;
        EXPECT_LE (out.samples.getMagnitude (0, out.samples.getNumSamples()), 1.0f) << name;
    }
}
