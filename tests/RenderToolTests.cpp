// kelvane-render as users run it: a separate process hosting the built bundle.

#include "RenderToolRunner.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using namespace render_tool;

namespace
{
// Each test inherits its own ScratchFolder, so path and pathText refer to a fresh directory that
// is deleted when the test ends.
struct RenderTool : ::testing::Test, ScratchFolder
{
};
} // namespace

TEST_F (RenderTool, InfoListsIdentityLayoutsAndTheParametersInOrder)
{
    // No environment is given, so the tool runs with the test process's own HOME.
    const auto result = runTool ({ "--info" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_TRUE (result.output.contains ("Kelvane 1.0.4 by Quendra Audio"));
    EXPECT_TRUE (result.output.contains ("category Fx|Delay"));
    EXPECT_TRUE (result.output.contains ("Sidechain"));

    const char* expectedOrder[] = { "delayMs", "feedback", "mix", "sync", "division", "lock", "lockSat", "lockRing",
                                    "filterType", "filterHz", "filterRes", "pingPong", "width", "scDuck", "scAttack",
                                    "scRelease", "scSource", "outGain", "srcMute", "bypass", "filterEnv", "lockJitter",
                                    "lockTimeOffset", "inGain" };
    // Starting at -1, the first ID only has to be found; each later ID must appear after the one
    // before it, and a missing ID returns -1 and fails.
    int previous = -1;
    for (const auto* id : expectedOrder)
    {
        // The two leading spaces and the trailing space stop "lock" from matching inside "lockSat"
        // or "lockRing".
        const auto at = result.output.indexOf (juce::String ("  ") + id + " ");
        EXPECT_GT (at, previous) << id;
        previous = at;
    }

    // This checks the exact column spacing of the parameter table, not only the values.
    EXPECT_TRUE (result.output.contains ("Delay Time        1.0 to 4000.0       ms    default 375.0"));
    EXPECT_TRUE (result.output.contains ("default 1/8."));
    // Passing false makes the wildcard match case-sensitive.
    EXPECT_TRUE (result.output.matchesWildcard ("*mono*-> mono*sidechain none, mono, stereo*", false));
}

TEST_F (RenderTool, RendersTheDemoWithItsTail)
{
    // The dry file is rendered as well, so its length and level serve as the reference for the wet
    // tail.
    const auto result = runTool ({ "--demo", "--out", pathText ("wet.wav"), "--dry-out", pathText ("dry.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto wet = readAudio (path ("wet.wav"));
    const auto dry = readAudio (path ("dry.wav"));
    EXPECT_EQ (wet.sampleRate, 48000);
    EXPECT_EQ (wet.samples.getNumChannels(), 2);
    // Default feedback 0.4 at 375 ms: eight repeats to fall by 60 dB, plus 1.2 s.
    EXPECT_EQ (wet.samples.getNumSamples(), dry.samples.getNumSamples() + (int) std::ceil (4.2 * 48000.0));
    // Once the music stops, the echoes carry on where the dry signal has died away.
    const auto afterMusic = (int) (4.5 * 48000.0), length = 48000;
    // This compares channel 0 RMS over one second starting at 4.5 s, sample 216000, and needs the
    // wet level above three times the dry level.
    EXPECT_GT (wet.samples.getRMSLevel (0, afterMusic, length), 3.0f * dry.samples.getRMSLevel (0, afterMusic, length));
}

TEST_F (RenderTool, RendersAMonoFileAtAnotherRate)
{
    // 4410 samples at 44100 Hz is 0.1 s of mono audio, holding a single 0.5 impulse at sample 100,
    // written as 24-bit PCM.
    juce::AudioBuffer<float> click (1, 4410);
    click.clear();
    click.setSample (0, 100, 0.5f);
    writeAudio (path ("in.wav"), click, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_24);

    const auto result = runTool ({ "--in", pathText ("in.wav"), "--out", pathText ("out.wav"), "--rate", "96000",
                                   "--set", "sync=off", "--set", "delayMs=50", "--set", "feedback=0", "--tail", "0.5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto out = readAudio (path ("out.wav"));
    EXPECT_EQ (out.sampleRate, 96000);
    EXPECT_EQ (out.samples.getNumChannels(), 1);
    // At 96000 Hz, 0.1 s of input becomes 9600 samples, and the 0.5 s tail adds 48000 more.
    EXPECT_EQ (out.samples.getNumSamples(), 9600 + 48000);
}

TEST_F (RenderTool, StateRoundTripsThroughFiles)
{
    // This run has no audio input or output; it only applies the --set values and writes the
    // state.
    auto result = runTool ({ "--set", "sync=off", "--set", "delayMs=250", "--set", "filterType=notch", "--state-out",
                             pathText ("a.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // The second run loads a.state and saves it again, so b.state shows what survives the round
    // trip.
    result = runTool ({ "--state-in", pathText ("a.state"), "--state-out", pathText ("b.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock chunk;
    ASSERT_TRUE (path ("b.state").loadFileAsData (chunk));
    // The chunk must start with the four-byte header that getXmlFromBinary checks for.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()), 4), "VC2!");
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "delayMs")->getDoubleAttribute ("value"), 250.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "sync")->getDoubleAttribute ("value"), 0.0);
    // Choice parameters are stored by index, so notch reads back as 2.
    EXPECT_EQ (xml->getChildByAttribute ("id", "filterType")->getDoubleAttribute ("value"), 2.0);
}

TEST_F (RenderTool, BadInputGetsOneClearMessageAndNoOutput)
{
    // The scratch folder ends setup with exactly four entries (dir.wav, text.wav, quad.wav,
    // keep.wav); the count check below depends on this.
    path ("dir.wav").createDirectory();
    path ("text.wav").replaceWithText ("not audio");
    juce::AudioBuffer<float> quad (4, 100);
    quad.clear();
    writeAudio (path ("quad.wav"), quad, 48000);
    path ("keep.wav").replaceWithText ("existing");

    struct Case
    {
        juce::StringArray args;
        const char* message;
        // Exit code 2 is the default; cases where the tool fails at a later stage override it with
        // 1.
        int exitCode = 2;
        // These go to `env`, so { "-u", "DISPLAY" } runs the tool with DISPLAY unset.
        juce::StringArray environment {};
    };
    // Most cases name keep.wav as output, so any partial write would change its text.
    const auto out = pathText ("keep.wav");
    const Case cases[] = {
        { { "--in", pathText ("missing.wav"), "--out", out }, "does not exist" },
        { { "--in", pathText ("dir.wav"), "--out", out }, "is a folder" },
        { { "--in", pathText ("text.wav"), "--out", out }, "is not an audio file this tool can read" },
        { { "--in", pathText ("quad.wav"), "--out", out }, "has 4 channels" },
        { { "--demo", "--out", out, "--set", "bogus=1" }, "unknown parameter ID 'bogus'" },
        { { "--demo", "--out", out, "--set", "feedback=lots" }, "'lots' is not a value of feedback: give a number" },
        { { "--demo", "--out", out, "--set", "feedback=0.5x" }, "'0.5x' is not a value of feedback" },
        { { "--demo", "--out", out, "--set", "delayMs=250hz" }, "is not a value of delayMs: give a number, optionally in ms" },
        { { "--demo", "--out", out, "--set", "division=1/5" }, "is not a choice of division" },
        { { "--demo", "--out", out, "--set", "delayMs" }, "expected ID=VALUE" },
        { { "--demo", "--out", out, "--at", "soon", "lock=on" }, "--at time in seconds must be a number" },
        { { "--demo", "--out", out, "--at", "-1", "lock=on" }, "must be between" },
        { { "--demo", "--out", out, "--at", "1", "lock=maybe" }, "is not a choice of lock" },
        { { "--demo", "--out", out, "--block", "0" }, "--block must be between" },
        { { "--demo", "--out", out, "--tempo", "nan" }, "--tempo must be a number" },
        { { "--demo", "--out", out, "--tail", "soon" }, "--tail must be a number" },
        { { "--demo", "--out", out, "--rate", "44100.5" }, "--rate must be a whole number" },
        { { "--demo", "--out", out, "--bits", "12" }, "integer samples have 8, 16, 24 or 32 bits, not 12" },
        { { "--demo", "--out", out, "--bits", "64" }, "add --float for 64-bit float" },
        { { "--demo", "--out", pathText ("x.flac"), "--float" }, "FLAC cannot hold 32-bit float samples" },
        { { "--demo", "--out", pathText ("x.mp3") }, "cannot tell the format" },
        { { "--demo", "--out", pathText ("fine.wav"), "--dry-out", pathText ("dry.ogx") }, "cannot tell the format" },
        { { "--demo", "--out", pathText ("fine.wav"), "--state-out", pathText ("gone/a.state") }, "folder does not exist" },
        { { "--demo", "--out", out, "--state-in", pathText ("nope.state") }, "state file" },
        { { "--demo", "--out", out, "--state-in", pathText ("text.wav") }, "is not a saved Kelvane state" },
        { { "--demo", "--out", out, "--preset", pathText ("text.wav") }, "is not a valid Kelvane preset", 1 },
        { { "--demo", "--out", out, "--preset", pathText ("nope.kelvanepreset") }, "preset file" },
        { { "--demo", "--out", out, "--preset", "No Such Preset" }, "no preset named 'No Such Preset' (--list-presets" },
        { { "--demo", "--out", out, "--save-preset", " / " }, "Enter a preset name." },
        { { "--demo", "--out", out, "--sidechain", pathText ("text.wav") }, "sidechain file" },
        { { "--demo", "--out", pathText ("no/such/folder/x.wav") }, "folder does not exist" },
        { { "--demo", "--out", pathText ("dir.wav") }, "it is a folder" },
        { { "--demo" }, "--out FILE is required" },
        { { "--demo", "--out", out, "--editor-snapshot", pathText ("editor.png") }, "needs a display", 1, { "-u", "DISPLAY" } },
        { { "--frobnicate" }, "unknown option '--frobnicate' (try --help)" },
        { {}, "nothing to do" },
        { { "--plugin", pathText ("Missing.vst3"), "--info" }, "plug-in not found", 1 },
    };

    for (const auto& c : cases)
    {
        // Each case runs as a separate process, so an earlier failure cannot affect a later one.
        const auto result = runTool (c.args, c.environment);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.args.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << c.args.joinIntoString (" ") << "\n" << result.output;
        // The trimmed output may contain no newline, so the error must be exactly one line.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_EQ (path ("keep.wav").loadFileAsString(), "existing");
        // The count must still be four, which proves that no requested output (x.flac, fine.wav,
        // editor.png, a preset) was created.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4) << "nothing else written";
    }
}

TEST_F (RenderTool, HelpAndVersionGoToStandardOutput)
{
    // The version output must start with exactly "kelvane-render 1.0.4" followed by a newline.
    const std::pair<const char*, const char*> cases[] = { { "--help", "usage: kelvane-render" }, { "--version", "kelvane-render 1.0.4\n" } };
    for (const auto& [option, start] : cases)
    {
        // runTool merges the two streams, so shell redirection is used to separate them; the files
        // land in the scratch folder because runShell changes into it first.
        const auto result = runShell (juce::String ("kelvane-render ") + option + " 2>err.txt >out.txt", folder);
        EXPECT_EQ (result.exitCode, 0) << option;
        // Anything written to stderr would fail this check, even if the exit code is 0.
        EXPECT_TRUE (path ("err.txt").loadFileAsString().isEmpty()) << option;
        EXPECT_TRUE (path ("out.txt").loadFileAsString().startsWith (start)) << option;
    }
}

// Values are typed as into the editor's value entry; numbers beyond the range
// are set to its end, with a warning.
TEST_F (RenderTool, ValuesAreReadAsTheEditorReadsThem)
{
    // The values use mixed case, units, suffixes such as "k" and "dB", short choice names and a
    // choice given as a number, and inGain=40 is out of range.
    const auto result = runTool ({ "--set", "sync=OFF", "--set", "delayMs=250 ms", "--set", "filterHz=2k", "--set", "outGain=-6dB",
                                   "--set", "division=1/8D", "--set", "filterType=lp", "--set", "scSource=1", "--set",
                                   "inGain=40", "--state-out", pathText ("a.state") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The out-of-range value still lets the run succeed; it only produces the warning and is
    // clamped to the range end.
    EXPECT_TRUE (result.output.contains ("warning: inGain=40 is outside -24 to 12 dB; using 12")) << result.output;

    juce::MemoryBlock chunk;
    ASSERT_TRUE (path ("a.state").loadFileAsData (chunk));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    // division and filterType are compared as stored choice indices; inGain is expected at its
    // clamped value of 12.
    const std::pair<const char*, double> expected[] = { { "sync", 0.0 },  { "delayMs", 250.0 },    { "filterHz", 2000.0 },
                                                        { "outGain", -6.0 }, { "division", 5.0 }, { "filterType", 1.0 },
                                                        { "scSource", 1.0 }, { "inGain", 12.0 } };
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"), value, 1.0e-3) << id;
}

TEST_F (RenderTool, LockingTheDemoMakesAnEndlessLoop)
{
    // This turns lock on at 2 s; "AUTO" in capitals tests that the tail keyword is not
    // case-sensitive.
    const auto result = runTool ({ "--demo", "--out", pathText ("locked.wav"), "--at", "2", "lock=on", "--tail", "AUTO" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("endless tail cut at 30 s and faded out")) << result.output;

    // An infinite tail is capped at 30 seconds after the 7-second demo.
    const auto out = readAudio (path ("locked.wav"));
    // 37 s at 48000 Hz gives 1,776,000 samples.
    const auto length = 37 * 48000;
    ASSERT_EQ (out.samples.getNumSamples(), length);

    // The cut is a 50 ms fade to silence, not a hard stop.
    const auto fade = 2400, window = 240;
    // This is the RMS of the 960 samples just before the fade starts.
    const auto beforeFade = out.samples.getRMSLevel (0, length - fade - 4 * window, 4 * window);
    EXPECT_GT (beforeFade, 0.02f);
    // The window is centred on the middle of the fade, and its level must fall between 0.2 and 0.8
    // of beforeFade.
    EXPECT_NEAR (out.samples.getRMSLevel (0, length - fade / 2 - window / 2, window), beforeFade * 0.5f, beforeFade * 0.3f);
    // The last 5 ms must be below a tenth of the level before the fade.
    EXPECT_LT (out.samples.getRMSLevel (0, length - window, window), beforeFade * 0.1f);
    // The final sample must be exactly zero.
    EXPECT_EQ (out.samples.getSample (0, length - 1), 0.0f);

    // Long after the music, the 375 ms loop still plays at a steady level.
    const auto loop = 18000;
    // This window and the next each cover four loops, 1.5 s, starting at 30 s; their RMS must
    // agree within 1 %.
    const auto a = out.samples.getRMSLevel (0, 30 * 48000, loop * 4);
    const auto b = out.samples.getRMSLevel (0, 30 * 48000 + loop * 4, loop * 4);
    EXPECT_GT (a, 0.02f);
    EXPECT_NEAR (a, b, a * 0.01f);
}

TEST_F (RenderTool, SettledBypassPassesTheInputBitForBit)
{
    // This is 0.5 s of stereo noise in ±0.5, with a fixed seed so each run is the same.
    juce::AudioBuffer<float> noise (2, 24000);
    juce::Random random (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    writeAudio (path ("noise.wav"), noise, 48000);

    // inGain and feedback are set to values that would change the signal if they were applied;
    // with --tail 0 the output length must equal the input length.
    const auto result = runTool ({ "--in", pathText ("noise.wav"), "--out", pathText ("bypassed.wav"), "--set",
                                   "bypass=on", "--set", "inGain=6", "--set", "feedback=0.8", "--tail", "0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto out = readAudio (path ("bypassed.wav"));
    ASSERT_EQ (out.samples.getNumSamples(), noise.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            ASSERT_EQ (out.samples.getSample (c, i), noise.getSample (c, i)) << c << ", " << i;
}

TEST_F (RenderTool, PresetLoadsBeforeSetAndStateSavesAsAPreset)
{
    // The preset sets lock to 1 and feedback to 0.7; both are checked against different expected
    // values below.
    path ("Glass Hall.kelvanepreset").replaceWithText (R"(<PARAMS>
  <PARAM id="delayMs" value="812.3"/><PARAM id="sync" value="0"/><PARAM id="lock" value="1"/>
  <PARAM id="feedback" value="0.7"/><PARAM id="mix" value="0.25"/>
</PARAMS>)");
    // Pointing HOME into the scratch folder keeps the user preset folder inside the test
    // directory.
    const juce::StringArray home { "HOME=" + pathText ("home") };
    const auto presets = path ("home").getChildFile (".config/Quendra/Kelvane/Presets");

    // The spaces around " Mine " are expected to be trimmed, so the saved file is
    // Mine.kelvanepreset.
    auto result = runTool ({ "--preset", pathText ("Glass Hall.kelvanepreset"), "--set", "feedback=0.2", "--state-out",
                             pathText ("a.state"), "--save-preset", " Mine " },
                           home);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The tool must report the full path of the saved preset.
    EXPECT_TRUE (result.output.contains ("preset:    " + presets.getChildFile ("Mine.kelvanepreset").getFullPathName()))
        << result.output;

    juce::MemoryBlock chunk;
    ASSERT_TRUE (path ("a.state").loadFileAsData (chunk));
    const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    // The state records the preset's name, which matches its file name without the extension.
    EXPECT_EQ (state->getStringAttribute ("quendraPresetName"), "Glass Hall");

    const auto saved = juce::parseXML (presets.getChildFile ("Mine.kelvanepreset"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("quendraPresetName"), "Mine");
    // The saved state and the new preset must hold the same values.
    for (const auto& xml : { state.get(), saved.get() })
    {
        const auto value = [xml] (const char* id) { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
        EXPECT_NEAR (value ("delayMs"), 812.3, 1.0e-4);
        EXPECT_EQ (value ("sync"), 0.0);
        // lock is expected to be 0 even though the preset file sets it to 1.
        EXPECT_EQ (value ("lock"), 0.0);
        // feedback is 0.2, not the preset's 0.7, which shows the preset is applied before --set.
        EXPECT_NEAR (value ("feedback"), 0.2, 1.0e-6);
        EXPECT_NEAR (value ("mix"), 0.25, 1.0e-6);
        EXPECT_EQ (value ("width"), 1.0); // absent from the preset: its default
    }

    // A name in use is refused before anything else happens, never numbered.
    result = runTool ({ "--demo", "--out", pathText ("never.wav"), "--save-preset", "mine" }, home);
    // "mine" clashes with "Mine", so names are compared without regard to case, and the clash is a
    // usage error.
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("cannot save preset 'mine': a user preset of that name exists")) << result.output;
    EXPECT_FALSE (path ("never.wav").exists());
    // Only Mine.kelvanepreset is in the folder; no numbered copy was added.
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (RenderTool, PresetsAreListedAndLoadedByName)
{
    const juce::StringArray home { "HOME=" + pathText ("home") };
    const auto presets = path ("home").getChildFile (".config/Quendra/Kelvane/Presets");
    ASSERT_TRUE (presets.createDirectory());
    // The preset is written directly into the user folder, so only a name lookup can find it.
    presets.getChildFile ("Glass Hall.kelvanepreset").replaceWithText (R"(<PARAMS><PARAM id="delayMs" value="812.3"/></PARAMS>)");

    auto result = runTool ({ "--list-presets" }, home);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Each listed entry shows the name, "user", and the folder it came from.
    EXPECT_TRUE (result.output.matchesWildcard ("*Glass Hall * user * " + presets.getFullPathName() + "*", false)) << result.output;

    // "glass hall" in lower case must still find "Glass Hall".
    result = runTool ({ "--preset", "glass hall", "--state-out", pathText ("a.state") }, home);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::MemoryBlock chunk;
    ASSERT_TRUE (path ("a.state").loadFileAsData (chunk));
    const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("quendraPresetName"), "Glass Hall");
    EXPECT_NEAR (state->getChildByAttribute ("id", "delayMs")->getDoubleAttribute ("value"), 812.3, 1.0e-4);
}

TEST_F (RenderTool, PresetSaveFailuresAreReported)
{
    path ("blocked").createDirectory();
    // A plain file named .config means the preset folder beneath it cannot be created.
    path ("blocked/.config").replaceWithText ("a file where the settings folder should be");

    struct Case
    {
        juce::String name, home, message;
        int exitCode;
    };
    const Case cases[] = {
        { "  ", pathText ("home"), "Enter a preset name.", 2 },
        { "Fine", pathText ("blocked"), "Could not open the preset folder.", 1 },
    };
    for (const auto& c : cases)
    {
        // Only --save-preset is given, with no audio options, so saving is the only work.
        const auto result = runTool ({ "--save-preset", c.name }, { "HOME=" + c.home });
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        // The message repeats the name exactly as given, untrimmed, inside the quotes.
        EXPECT_TRUE (result.output.contains ("cannot save preset '" + c.name + "': " + c.message)) << result.output;
        // No "preset: " line means nothing is reported as saved.
        EXPECT_FALSE (result.output.contains ("preset: "));
    }
}

TEST_F (RenderTool, EveryFactoryPresetRendersTheDemo)
{
    // The presets are read from the source tree, and at least eight must exist.
    const auto presets = juce::File (KELVANE_SOURCE_DIR).getChildFile ("resources/presets")
                             .findChildFiles (juce::File::findFiles, false, "*.kelvanepreset");
    ASSERT_GE (presets.size(), 8);

    for (const auto& preset : presets)
    {
        const auto name = preset.getFileNameWithoutExtension();
        // Each preset overwrites the same out.wav, which is then checked before the next run.
        const auto result = runTool ({ "--preset", preset.getFullPathName(), "--demo", "--tail", "1", "--out",
                                       pathText ("out.wav") });
        ASSERT_EQ (result.exitCode, 0) << name << "\n" << result.output;

        const auto out = readAudio (path ("out.wav"));
        ASSERT_EQ (out.samples.getNumChannels(), 2) << name;
        // This flag turns false at the first NaN or infinity in either channel.
        bool finite = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.samples.getNumSamples(); ++i)
                finite = finite && std::isfinite (out.samples.getSample (c, i));
        EXPECT_TRUE (finite) << name;
        // Channel 0 must carry real signal, not near-silence.
        EXPECT_GT (out.samples.getRMSLevel (0, 0, out.samples.getNumSamples()), 0.01f) << name;
        // getMagnitude over all channels keeps every peak within full scale.
        EXPECT_LE (out.samples.getMagnitude (0, out.samples.getNumSamples()), 1.0f) << name;
    }
}

TEST_F (RenderTool, InfoSaysWhyABundleDoesNotLoad)
{
    // This module file holds plain text, so it exists but cannot be loaded.
    const auto module = path ("Broken.vst3/Contents/x86_64-linux/Broken.so");
    ASSERT_TRUE (module.getParentDirectory().createDirectory());
    // This bundle folder has no module inside it at all.
    path ("Empty.vst3").createDirectory();
    module.replaceWithText (juce::String::repeatedString ("not a shared library ", 20));

    // Each case pairs a bundle with the exact reason the tool must give after the common prefix.
    const std::pair<const char*, juce::String> cases[] = {
        { "Broken.vst3", module.getFullPathName() + ": invalid ELF header" },
        { "Empty.vst3", "it holds no module " + pathText ("Empty.vst3/Contents/x86_64-linux/Empty.so") },
    };
    for (const auto& [bundle, reason] : cases)
    {
        const auto result = runTool ({ "--plugin", pathText (bundle), "--info" });
        // Load failures exit with 1, not the usage code 2.
        EXPECT_EQ (result.exitCode, 1) << bundle;
        EXPECT_TRUE (result.output.contains ("no VST3 plug-in could be loaded from " + pathText (bundle) + ": " + reason)) << result.output;
    }
}

// The bar is for people watching a terminal: a log or a pipe gets none.
TEST_F (RenderTool, ProgressShowsOnATerminalOnly)
{
    const auto render = juce::String ("kelvane-render --demo --out wet.wav");
    const auto onTerminal = [this] (const juce::String& command)
    {
        // script runs the command under a pseudo-terminal, returns the command's exit status
        // because of -e, and records the screen in typescript.txt inside the scratch folder.
        const auto result = runShell ("script -qec '" + command + "' typescript.txt", folder);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return path ("typescript.txt").loadFileAsString();
    };

    const auto shown = onTerminal (render);
    // The ? matches the single seconds digit of the elapsed time.
    EXPECT_TRUE (shown.matchesWildcard ("*rendering [##############################] 100 %  0:0? elapsed, 0:00 left*", false)) << shown;
    // --quiet suppresses the bar even on a terminal.
    EXPECT_FALSE (onTerminal (render + " --quiet").contains ("rendering ["));
    // Run through runShell directly, the output goes to a pipe, so no bar may appear.
    EXPECT_FALSE (runShell (render, folder).output.contains ("rendering ["));
}
