// Every factory preset, rendered through the built Kelvane.vst3 on fixed test
// signals at the fallback tempo of 120 BPM, does what its name says.

#include "ProcessorHarness.h"
#include "processor/DelayProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <complex>

namespace
{
// Every time in these tests becomes a sample index at this rate, and the plug-in is prepared at
// the same rate, so the two must agree or echo times shift.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Rounds to the nearest sample; for example, clickAt of 0.1 s gives sample 4800.
int samples (double seconds)
{
    return (int) std::lround (seconds * rate);
}

// The table's names are used as file names with the extension appended, so each name must match
// its file exactly, parentheses included.
juce::File factoryPreset (const juce::String& name)
{
    return juce::File (KELVANE_SOURCE_DIR).getChildFile ("resources/presets").getChildFile (name + ".kelvanepreset");
}

// The preset as the preset menu loads it, handed to the hosted plug-in through
// its parameters; the lock is pressed at `lockAt` seconds when that is given.
juce::AudioBuffer<float> render (const juce::String& preset, juce::AudioBuffer<float> audio, double lockAt = -1.0)
{
    // A failed load is reported but does not stop the render, which then goes on with whatever
    // values `loaded` holds.
    DelayProcessor loaded;
    EXPECT_TRUE (loaded.loadPresetFile (factoryPreset (preset))) << preset;

    juce::String error;
    auto plugin = loadBuiltKelvane (rate, blockSize, error);
    // The input comes back unchanged, so the caller's expectations run against dry audio and fail
    // in their own way too.
    if (plugin == nullptr)
    {
        ADD_FAILURE() << "the plug-in did not load: " << error;
        return audio;
    }

    const auto& source = loaded.getParameters();
    const auto& hosted = plugin->getParameters();
    // The copy goes by index, so it relies on the built plug-in listing its parameters in the same
    // order as DelayProcessor, with at least as many of them.
    for (int i = 0; i < source.size(); ++i)
        hosted[i]->setValueNotifyingHost (source[i]->getValue());

    plugin->prepareToPlay (rate, blockSize);
    juce::MidiBuffer midi;
    // The render is split into blocks of 512 samples, and the last one may be shorter: 6 s is
    // 288000 samples, which is 562 full blocks plus one of 256.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, audio.getNumSamples() - start);
        // The press lands at the start of the block that holds the lock time, not on its sample:
        // 1.5 s is sample 72000, which falls in the block starting at 71680. Parameter 5 stays at
        // 1 from then on.
        if (lockAt >= 0.0 && start <= samples (lockAt) && samples (lockAt) < start + length)
            hosted[5]->setValueNotifyingHost (1.0f);
        // The block points into `audio` at offset `start`, so processing is in place and `audio`
        // ends up holding the output. The 2 hard-codes a stereo buffer.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        plugin->processBlock (block, midi);
    }
    plugin->releaseResources();
    return audio;
}

// The signal receives both the sample index and the time in seconds, and the same value goes to
// both channels.
template <typename Signal>
juce::AudioBuffer<float> fixture (double seconds, Signal&& signal)
{
    juce::AudioBuffer<float> audio (2, samples (seconds));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto value = signal (i, (double) i / rate);
        audio.setSample (0, i, value);
        audio.setSample (1, i, value);
    }
    return audio;
}

// The result is the RMS of both channels pooled, since the two stretches have the same length.
float rms (const juce::AudioBuffer<float>& audio, double from, double to)
{
    const auto a = audio.getRMSLevel (0, samples (from), samples (to) - samples (from));
    const auto b = audio.getRMSLevel (1, samples (from), samples (to) - samples (from));
    return std::sqrt ((a * a + b * b) * 0.5f);
}

// The amplitude of one frequency in a stretch of the left and right sum.
double amplitudeAt (const juce::AudioBuffer<float>& audio, double hz, double from, double to)
{
    // This is a single DFT bin at any frequency; scaling by 2/N turns it into a sine's amplitude.
    // A 0.3 sine at `hz` that spans whole cycles gives about 0.3.
    std::complex<double> sum;
    const int start = samples (from), end = samples (to);
    for (int i = start; i < end; ++i)
        sum += (double) (audio.getSample (0, i) + audio.getSample (1, i)) * 0.5
               * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * (i - start) / rate);
    return 2.0 * std::abs (sum) / (end - start);
}

// Largest |sample| of a channel (or of both when channel is -1) between two
// times, and where it is.
std::pair<float, double> peak (const juce::AudioBuffer<float>& audio, double from, double to, int channel = -1)
{
    // A silent stretch gives 0 at `from`. With both channels the value is the sum of the two
    // magnitudes, so it can reach twice one channel's peak. Because the comparison is strict, the
    // earliest of equal peaks wins.
    std::pair<float, double> best { 0.0f, from };
    for (int i = samples (from); i < samples (to); ++i)
    {
        const auto v = channel >= 0 ? std::abs (audio.getSample (channel, i))
                                    : std::abs (audio.getSample (0, i)) + std::abs (audio.getSample (1, i));
        if (v > best.first)
            best = { v, (double) i / rate };
    }
    return best;
}

// How bright a stretch is: the level of its sample-to-sample differences
// against its own level.
float brightness (const juce::AudioBuffer<float>& audio, double from, double to)
{
    // Only the left channel is used. White noise scores about 1.4 (root 2), while a low sine
    // scores near 0.
    double level = 0.0, change = 0.0;
    for (int i = samples (from) + 1; i < samples (to); ++i)
    {
        level += juce::square ((double) audio.getSample (0, i));
        change += juce::square ((double) (audio.getSample (0, i) - audio.getSample (0, i - 1)));
    }
    return (float) std::sqrt (change / level);
}

constexpr double clickAt = 0.1;

auto click()
{
    return fixture (6.0, [] (int i, double) { return i == samples (clickAt) ? 0.5f : 0.0f; });
}

// Four seconds of something like music: decaying noise hits on the beat over
// a low tone and a melody of sines.
auto music()
{
    // A fixed seed makes the noise repeat on every call. The hits come every 0.5 s (a quarter note
    // at 120 BPM) and decay by e^-3 within 0.1 s. The melody steps every 0.25 s through 0 to 4
    // semitones above 440 Hz.
    juce::Random random (120);
    return fixture (4.0, [&random] (int, double t)
    {
        const auto beat = std::fmod (t, 0.5);
        const auto note = 440.0 * std::pow (2.0, (double) ((int) (t * 4.0) % 5) / 12.0);
        return (float) ((random.nextFloat() - 0.5f) * 0.8 * std::exp (-beat * 30.0) + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                        + 0.12 * std::sin (2.0 * juce::MathConstants<double>::pi * note * t));
    });
}

// A tone for the lock to capture, then silence; an optional loud key tone later.
auto toneThenSilence (double hz, double keyFrom = -1.0)
{
    // A 0.3 tone plays for the first 2 s. The optional 0.6 key tone at 3 kHz lasts exactly one
    // second from `keyFrom`.
    return fixture (10.0, [hz, keyFrom] (int, double t)
    {
        const auto twoPi = 2.0 * juce::MathConstants<double>::pi;
        if (t < 2.0)
            return (float) (0.3 * std::sin (twoPi * hz * t));
        if (keyFrom >= 0.0 && t >= keyFrom && t < keyFrom + 1.0)
            return (float) (0.6 * std::sin (twoPi * 3000.0 * t));
        return 0.0f;
    });
}

// This picks the extra check in the echo test. autoWah and the three freeze promises fall to the
// default there and are checked by tests of their own.
enum class Promise { plainEcho, singleRepeat, pingPong, longTail, autoWah, freeze, ringModFreeze, duckedFreeze };

struct FactoryPreset
{
    const char* name;
    double echoMs;   // where the first echo of a click lands at 120 BPM
    bool darkens;    // whether the name says the dry sound is darkened
    Promise promise;
};

// The echo times follow from a 500 ms quarter note at 120 BPM: an eighth is 250 ms, a dotted
// eighth is 375 ms, and a triplet eighth is two thirds of 250, which is 1000/6 ms.
const FactoryPreset factoryPresets[] = {
    { "Slapback 80 ms", 80.0, false, Promise::singleRepeat },
    { "Doubler 25 ms", 25.0, false, Promise::singleRepeat },
    { "Sixteenth Echo", 125.0, false, Promise::plainEcho },
    { "Triplet Eighth Echo", 1000.0 / 6.0, false, Promise::plainEcho },
    { "Eighth Ping-Pong", 250.0, false, Promise::pingPong },
    { "Dotted Eighth Echo", 375.0, false, Promise::plainEcho },
    { "Quarter Echo", 500.0, false, Promise::plainEcho },
    { "Half-Note Wash", 1000.0, false, Promise::longTail },
    { "Muffled Echo (darkens everything)", 500.0, true, Promise::plainEcho },
    { "Auto-Wah Echo", 250.0, true, Promise::autoWah },
    { "Freeze Loop (press LOCK)", 1000.0, false, Promise::freeze },
    { "Ring Mod Freeze (press LOCK)", 500.0, false, Promise::ringModFreeze },
    { "Ducked Freeze (press LOCK)", 1000.0, false, Promise::duckedFreeze },
};
} // namespace

TEST (FactoryPresets, TheListIsTheSetOnDisk)
{
    juce::StringArray onDisk, listed;
    for (const auto& file : juce::File (KELVANE_SOURCE_DIR).getChildFile ("resources/presets").findChildFiles (juce::File::findFiles, false, "*.kelvanepreset"))
        onDisk.add (file.getFileNameWithoutExtension());
    for (const auto& preset : factoryPresets)
        listed.add (preset.name);
    // Sorting makes order irrelevant, but a duplicate on either side still makes the arrays
    // differ.
    onDisk.sort (true);
    listed.sort (true);
    EXPECT_EQ (onDisk, listed);
}

TEST (FactoryPresets, EchoAtTheNamedTimeWithTheDryToneKeptUnlessTheNameSaysSo)
{
    const auto dry = click();
    for (const auto& preset : factoryPresets)
    {
        const auto out = render (preset.name, dry);
        const auto dryPeak = peak (out, clickAt, clickAt + 0.002).first;
        const auto echoS = preset.echoMs / 1000.0;
        // The search runs from half to one and a half echo times after the click; for Quarter Echo
        // that is 0.35 to 0.85 s. The echo must land within 1.5 ms of its named time.
        const auto [echoPeak, echoTime] = peak (out, clickAt + echoS * 0.5, clickAt + echoS * 1.5);
        EXPECT_NEAR ((echoTime - clickAt) * 1000.0, preset.echoMs, 1.5) << preset.name;
        EXPECT_GT (echoPeak, 0.15f * dryPeak) << preset.name;

        // The dry click before the first echo: its response at 6 kHz against 1 kHz.
        const auto window = std::min (0.04, echoS * 0.9);
        const auto tilt = juce::Decibels::gainToDecibels (amplitudeAt (out, 6000.0, clickAt, clickAt + window)
                                                          / amplitudeAt (out, 1000.0, clickAt, clickAt + window));
        if (preset.darkens)
            EXPECT_LT (tilt, -10.0) << preset.name;
        else
            EXPECT_GT (tilt, -3.0) << preset.name;

        // The second echo is sought between one and a half and two and a half echo times.
        const auto second = peak (out, clickAt + echoS * 1.5, clickAt + echoS * 2.5);
        switch (preset.promise)
        {
            case Promise::singleRepeat:
                EXPECT_LT (second.first, 0.1f * echoPeak) << preset.name;
                break;
            case Promise::pingPong:
            {
                // The first echo must sit on the left alone and the second on the right alone,
                // each with the other side below a tenth.
                const auto firstLeft = peak (out, clickAt + echoS * 0.5, clickAt + echoS * 1.5, 0).first;
                const auto firstRight = peak (out, clickAt + echoS * 0.5, clickAt + echoS * 1.5, 1).first;
                const auto secondLeft = peak (out, clickAt + echoS * 1.5, clickAt + echoS * 2.5, 0).first;
                const auto secondRight = peak (out, clickAt + echoS * 1.5, clickAt + echoS * 2.5, 1).first;
                EXPECT_LT (firstRight, 0.1f * firstLeft) << preset.name;
                EXPECT_LT (secondLeft, 0.1f * secondRight) << preset.name;
                break;
            }
            case Promise::longTail:
                // The fourth echo's window must still exceed a fifth of the first echo.
                EXPECT_GT (peak (out, clickAt + echoS * 3.5, clickAt + echoS * 4.5).first, 0.2f * echoPeak) << preset.name;
                break;
            default:
                break;
        }
    }
}

TEST (FactoryPresets, NoneIsMoreThanThreeDecibelsLouderThanBypass)
{
    const auto dry = music();
    // The same dry music is the reference, so 3 dB means an RMS gain of about 1.41.
    const auto bypassed = rms (dry, 0.0, 4.0);
    for (const auto& preset : factoryPresets)
        EXPECT_LT (juce::Decibels::gainToDecibels (rms (render (preset.name, dry), 0.0, 4.0) / bypassed), 3.0f) << preset.name;
}

TEST (FactoryPresets, AutoWahOpensTheFilterWithTheLevel)
{
    juce::Random random (7);
    // Quiet noise (0.06) plays for a second, then full-scale noise. Each output brightness is
    // divided by the dry one, leaving only the filter's effect. Both windows skip the first 0.3 s
    // after a change.
    const auto dry = fixture (2.0, [&random] (int, double t) { return (random.nextFloat() - 0.5f) * (t < 1.0 ? 0.06f : 1.0f); });
    const auto out = render ("Auto-Wah Echo", dry);
    const auto quiet = brightness (out, 0.3, 1.0) / brightness (dry, 0.3, 1.0);
    const auto loud = brightness (out, 1.3, 2.0) / brightness (dry, 1.3, 2.0);
    EXPECT_GT (loud, 2.0f * quiet);
}

TEST (FactoryPresets, FreezePresetsHoldTheLoopOnceLockIsPressedAndOnlyThen)
{
    for (const auto* name : { "Freeze Loop (press LOCK)", "Ring Mod Freeze (press LOCK)", "Ducked Freeze (press LOCK)" })
    {
        // Once the live echoes have died away, the loop alone keeps sounding.
        const auto dry = toneThenSilence (440.0);
        // Each preset is rendered twice: locked at 1.5 s while the tone still plays, and never
        // locked.
        const auto locked = render (name, dry, 1.5);
        const auto held = rms (locked, 8.5, 9.5);
        EXPECT_GT (held, 0.7f * rms (locked, 5.5, 6.5)) << name;
        EXPECT_GT (held, 0.01f) << name;
        EXPECT_LT (rms (render (name, dry), 8.5, 9.5), 0.1f * held) << name;
    }
}

TEST (FactoryPresets, RingModFreezeModulatesTheLoop)
{
    const auto out = render ("Ring Mod Freeze (press LOCK)", toneThenSilence (1000.0), 1.5);
    const auto carrier = amplitudeAt (out, 1000.0, 4.0, 5.0);
    // Components 220 Hz either side of the tone must each exceed twice what remains at 1 kHz.
    EXPECT_GT (amplitudeAt (out, 780.0, 4.0, 5.0), 2.0 * carrier);
    EXPECT_GT (amplitudeAt (out, 1220.0, 4.0, 5.0), 2.0 * carrier);
}

TEST (FactoryPresets, DuckedFreezeDucksTheLoopWhileTheInputIsLoud)
{
    // The key tone runs from 4 to 5 s. Measuring only the 440 Hz bin keeps the 3 kHz key out of
    // the loop's level. The ducked window skips the first 0.3 s of the key, and the recovery
    // window starts a second after it ends.
    const auto out = render ("Ducked Freeze (press LOCK)", toneThenSilence (440.0, 4.0), 1.5);
    const auto open = amplitudeAt (out, 440.0, 3.0, 3.9);
    EXPECT_LT (amplitudeAt (out, 440.0, 4.3, 4.9), 0.35 * open);
    EXPECT_GT (amplitudeAt (out, 440.0, 6.0, 6.9), 0.5 * open); // and comes back
}
