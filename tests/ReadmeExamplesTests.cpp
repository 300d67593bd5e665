// Every kelvane-render example in the README, pasted into a shell as it
// stands, must do what the README says it does.

#include "RenderToolRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace render_tool;

namespace
{
constexpr int rate = 48000;

juce::StringArray readmeExamples()
{
    const auto readme = juce::File (KELVANE_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    const auto section = readme.fromFirstOccurrenceOf ("## Rendering with `kelvane-render`", false, false);
    const auto block = section.fromFirstOccurrenceOf ("```sh\n", false, false).upToFirstOccurrenceOf ("```", false, false);
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (block))
        if (line.trim().isNotEmpty())
            lines.add (line.upToFirstOccurrenceOf ("  #", false, false).trim());
    return lines;
}

// What an example is checked by: the file it writes (or "--info").
juce::String keyOf (const juce::String& example)
{
    if (example.contains ("--info"))
        return "--info";
    const auto out = example.fromFirstOccurrenceOf ("--out ", false, false).upToFirstOccurrenceOf (" ", false, false);
    return out == "-" ? example.fromLastOccurrenceOf ("> ", false, false).trim() : out;
}

float rmsAt (const Audio& audio, double seconds, double length)
{
    return audio.samples.getRMSLevel (0, (int) (seconds * audio.sampleRate), (int) (length * audio.sampleRate));
}

// A kick drum: a thump every half second from 1.5 s on, after the lock.
juce::AudioBuffer<float> kicks()
{
    juce::AudioBuffer<float> buffer (1, 4 * rate);
    buffer.clear();
    for (int hit = 0; hit < 5; ++hit)
        for (int i = 0; i < rate / 10; ++i)
            buffer.setSample (0, (int) ((1.5 + hit * 0.5) * rate) + i,
                              0.9f * std::exp (-i / (rate * 0.03f)) * (float) std::sin (juce::MathConstants<double>::twoPi * 60.0 * i / rate));
    return buffer;
}

// One bar of a beat, a burst of noise every 125 ms, for the lock to freeze.
juce::AudioBuffer<float> drums()
{
    juce::AudioBuffer<float> buffer (2, 4 * rate);
    buffer.clear();
    for (double at = 0.0; at < 0.99; at += 0.125)
        buffer.addFrom (0, 0, clickAt (at, 4.0, rate, 1), 0, 0, buffer.getNumSamples());
    buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    return buffer;
}

struct ReadmeExamples : ::testing::Test, ScratchFolder
{
    ReadmeExamples()
    {
        writeAudio (path ("vocal.wav"), clickAt (0.5, 3.0, rate), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
        writeAudio (path ("drums.wav"), drums(), rate);
        writeAudio (path ("kick.wav"), kicks(), rate);

        // As the installer leaves them for a user who cannot write the factory folder.
        const auto presets = path ("home/.config/Quendra/Kelvane/Presets");
        presets.createDirectory();
        for (const auto& preset : juce::File (KELVANE_SOURCE_DIR).getChildFile ("resources/presets")
                                      .findChildFiles (juce::File::findFiles, false, "*.kelvanepreset"))
            preset.copyFileTo (presets.getChildFile (preset.getFileName()));
    }

    ToolResult run (const juce::String& example) { return runShell (example, folder, { "HOME=" + pathText ("home") }); }

    // The click of vocal.wav starts at 0.5 s and lasts 5 ms.
    float clickLevel (const Audio& audio, double at) const { return rmsAt (audio, at, 0.005); }
};
} // namespace

TEST_F (ReadmeExamples, EveryExampleDoesWhatItSays)
{
    std::map<juce::String, std::function<void (const juce::String& example, const ToolResult&)>> checks;

    checks["--info"] = [] (const juce::String&, const ToolResult& result)
    {
        EXPECT_TRUE (result.output.contains ("Kelvane 1.0.4 by Quendra Audio"));
        EXPECT_TRUE (result.output.contains ("Parameters (24, in host order)"));
    };

    checks["demo.wav"] = [this] (const juce::String&, const ToolResult&)
    {
        const auto demo = readAudio (path ("demo.wav"));
        EXPECT_EQ (demo.sampleRate, 48000);
        EXPECT_EQ (demo.samples.getNumChannels(), 2);
        EXPECT_GT (rmsAt (demo, 1.0, 2.0), 0.01f);
    };

    // One echo 320 ms after the vocal, the next at 55 % of it.
    checks["wet.wav"] = [this] (const juce::String&, const ToolResult&)
    {
        const auto wet = readAudio (path ("wet.wav"));
        const auto click = clickLevel (wet, 0.5), first = clickLevel (wet, 0.82), second = clickLevel (wet, 1.14);
        EXPECT_GT (first, 0.8f * click);
        EXPECT_NEAR (second / first, 0.55f, 0.05f);
        EXPECT_LT (rmsAt (wet, 0.6, 0.2), 0.01f * first); // nothing in between
    };

    // The loop carries on after the demo until the tail is cut, then fades out.
    checks["frozen.wav"] = [this] (const juce::String&, const ToolResult&)
    {
        const auto frozen = readAudio (path ("frozen.wav"));
        EXPECT_EQ (frozen.samples.getNumSamples(), 37 * rate);
        EXPECT_GT (rmsAt (frozen, 20.0, 5.0), 0.02f);
        EXPECT_EQ (frozen.samples.getSample (0, frozen.samples.getNumSamples() - 1), 0.0f);
    };

    // With the kick in the sidechain the locked loop gets quieter than without ducking.
    checks["ducked.wav"] = [this] (const juce::String& example, const ToolResult&)
    {
        const auto undisturbed = example.replace ("scDuck=1", "scDuck=0").replace ("ducked.wav", "undisturbed.wav");
        ASSERT_NE (undisturbed, example);
        const auto result = run (undisturbed);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto ducked = readAudio (path ("ducked.wav")), reference = readAudio (path ("undisturbed.wav"));
        for (const auto hit : { 1.5, 2.0, 2.5, 3.0, 3.5 })
            EXPECT_LT (rmsAt (ducked, hit + 0.03, 0.17), 0.5f * rmsAt (reference, hit + 0.03, 0.17)) << hit;
        EXPECT_NEAR (rmsAt (ducked, 0.0, 1.0), rmsAt (reference, 0.0, 1.0), 1.0e-6f); // the same before the lock
    };

    // 24-bit FLAC at 44.1 kHz, with the long echoes of the preset.
    checks["ambient.flac"] = [this] (const juce::String&, const ToolResult& result)
    {
        EXPECT_TRUE (result.output.contains ("24-bit FLAC")) << result.output;
        const auto ambient = readAudio (path ("ambient.flac"));
        EXPECT_EQ (ambient.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
        EXPECT_EQ (ambient.sampleRate, 44100);
        EXPECT_GT (rmsAt (ambient, 1.5, 1.0), 0.001f);
    };

    // Only the echoes: no dry click, the default echo 375 ms later.
    checks["echoes.wav"] = [this] (const juce::String&, const ToolResult&)
    {
        const auto echoes = readAudio (path ("echoes.wav"));
        const auto vocal = readAudio (path ("vocal.wav"));
        EXPECT_LT (clickLevel (echoes, 0.5), 1.0e-4f);
        EXPECT_GT (clickLevel (echoes, 0.875), 0.5f * clickLevel (vocal, 0.5));
    };

    const auto examples = readmeExamples();
    ASSERT_EQ ((size_t) examples.size(), checks.size()) << examples.joinIntoString ("\n");
    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.toStdString());
        const auto check = checks.find (keyOf (example));
        ASSERT_NE (check, checks.end()) << "no check for this example";
        const auto result = run (example);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        check->second (example, result);
    }
}
