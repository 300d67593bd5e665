/*
 * Unit tests for DelayProcessor, used directly and through ProcessorHarness. A table fixes each
 * parameter's id, name, kind, range, default and label in host order, and the first test walks the
 * processor's parameter list against it row by row. Later tests check the processor's identity and
 * bus rules, its tail length, and how free and tempo-synced delay times follow the play head. The
 * engine tests check the delay line and a locked loop across repeated preparation and changes of
 * rate. These tests use free time and full mix, so an echo's position in samples is the delay time
 * itself.
 */
#include "ProcessorHarness.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ids = kelvane::ids;

namespace
{
// Row i is paired with parameter i, so the rows must stay in the processor's parameter order.
// start, end, interval and skew are the expected NormalisableRange fields, and defaultValue is
// given in plain units.
struct ParameterRow
{
    const char* id;
    const char* name;
    char type; // f float, s switch, c choice
    // A skew of 1 is linear. Values below 1, such as 0.25 for the frequency ranges, give the low
    // end of the range more of the normalised travel.
    float start, end, interval, skew, defaultValue;
    const char* label;
};

// clang-format off
const ParameterRow parameterTable[] = {
    { "delayMs",        "Delay Time",       'f',   1, 4000, 0.1f,   0.4f,  375,  "ms" },
    { "feedback",       "Feedback",         'f',   0, 0.95f, 0.001f, 1,    0.4f, "" },
    { "mix",            "Mix",              'f',   0, 1,    0.001f, 1,     0.5f, "" },
    { "sync",           "Tempo Sync",       's',   0, 1,    1,      1,     1,    "" },
    { "division",       "Division",         'c',   0, 10,   1,      1,     5,    "" },
    { "lock",           "Lock",             's',   0, 1,    1,      1,     0,    "" },
    { "lockSat",        "Lock Saturation",  'f',   0, 1,    0.001f, 1,     0,    "" },
    { "lockRing",       "Lock Ring Mod",    'f',   0, 8000, 0.1f,   0.25f, 0,    "Hz" },
    { "filterType",     "Filter Type",      'c',   0, 2,    1,      1,     0,    "" },
    { "filterHz",       "Filter Freq",      'f',  20, 20000, 0.1f,  0.25f, 20,   "Hz" },
    { "filterRes",      "Resonance",        'f',   0, 1,    0.001f, 1,     0,    "" },
    { "pingPong",       "Ping Pong",        's',   0, 1,    1,      1,     0,    "" },
    { "width",          "Width",            'f',   0, 2,    0.001f, 1,     1,    "" },
    { "scDuck",         "Duck",             'f',   0, 1,    0.001f, 1,     0,    "" },
    { "scAttack",       "Duck Attack",      'f',   1, 100,  0.1f,   0.4f,  5,    "ms" },
    { "scRelease",      "Duck Release",     'f',  20, 1000, 1,      0.4f,  150,  "ms" },
    { "scSource",       "Duck Source",      'c',   0, 1,    1,      1,     0,    "" },
    { "outGain",        "Output",           'f', -18, 18,   0.1f,   1,     0,    "dB" },
    { "srcMute",        "Mute Source",      's',   0, 1,    1,      1,     0,    "" },
    { "bypass",         "Bypass",           's',   0, 1,    1,      1,     0,    "" },
    { "filterEnv",      "Filter Envelope",  'f',  -4, 4,    0.01f,  1,     0,    "oct" },
    { "lockJitter",     "Lock Jitter",      's',   0, 1,    1,      1,     0,    "" },
    { "lockTimeOffset", "Locked Loop Time", 'f', -25, 25,   0.01f,  1,     0,    "%" },
    { "inGain",         "Input Gain",       'f', -24, 12,   0.1f,   1,     0,    "dB" },
};
// clang-format on
} // namespace

TEST (ParameterSet, MatchesTheTableInHostOrder)
{
    DelayProcessor processor;
    const auto& parameters = processor.getParameters();
    // An ASSERT, so a count mismatch stops the test before rows get paired with the wrong
    // parameters or the table is read past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = parameterTable[i];
        // Every parameter must be a ranged parameter; ASSERT stops the test here instead of using
        // a null cast.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (row.id);

        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        // A limit of 100 characters, so no name is shortened.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // getDefaultValue is normalised, so it is mapped back to plain units; delayMs, for
        // example, must come back as 375.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p->getDefaultValue()), row.defaultValue);

        switch (row.type)
        {
            case 'f': EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); break;
            case 's': EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
            // Any type other than f or s is checked as a choice.
            default:  EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
        }
    }
}

TEST (ParameterSet, ChoiceListsAndBypass)
{
    DelayProcessor processor;
    const auto choices = [&] (const char* id)
    { return dynamic_cast<juce::AudioParameterChoice*> (processor.presetState.getParameter (id))->choices; };

    EXPECT_EQ (choices (ids::division),
               juce::StringArray ({ "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.", "1/4", "1/2T", "1/4.", "1/2", "1/1" }));
    EXPECT_EQ (choices (ids::filterType), juce::StringArray ({ "HP", "LP", "Notch" }));
    EXPECT_EQ (choices (ids::scSource), juce::StringArray ({ "Input", "Sidechain" }));
    // The host's bypass parameter must be the very same object as the bypass entry in the state,
    // not a separate one.
    EXPECT_EQ (processor.getBypassParameter(), processor.presetState.getParameter (ids::bypass));
}

TEST (ProcessorShell, IdentityAndPrograms)
{
    DelayProcessor processor;
    EXPECT_EQ (processor.getName(), "Kelvane");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // These are ASSERTs because the getBus calls below index buses 0 and 1 directly.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabledByDefault());
}

TEST (ProcessorShell, AcceptedBusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out, sidechain;
        bool accepted;
    };
    // Accepted layouts have main input equal to main output, each mono or stereo, with a sidechain
    // that is disabled, mono or stereo. Mismatched main buses, surround sets and a quadraphonic
    // sidechain are refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::stereo(), Set::stereo(), Set::quadraphonic(), false },
    };

    DelayProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        // Bus order matters here: input index 1 is the sidechain.
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " / " << c.out.getDescription() << " / " << c.sidechain.getDescription();
    }
}

TEST (ProcessorShell, TailLength)
{
    ProcessorHarness h;
    // Sync is off, so the tail follows delayMs. The expected tail is 0.5 + 1.2 s with no feedback
    // and 6.2 s at feedback 0.5.
    h.set (ids::sync, 0);
    h.set (ids::delayMs, 500);

    h.set (ids::feedback, 0);
    EXPECT_DOUBLE_EQ (h.processor->getTailLengthSeconds(), 0.5 + 1.2);

    h.set (ids::feedback, 0.5f);
    EXPECT_NEAR (h.processor->getTailLengthSeconds(), 6.2, 1e-9);

    h.set (ids::lock, 1);
    // A locked loop repeats without end, so the reported tail is infinite.
    EXPECT_TRUE (std::isinf (h.processor->getTailLengthSeconds()));
}

TEST (DelayTime, FreeAndTempoSyncedTimes)
{
    struct Case
    {
        const char* division;
        std::optional<double> bpm;
        float expectedMs;
    };
    // Worked values: 1/4 at 120 bpm is 60000 / 120 = 500 ms. 1/1 at 60 bpm is four 1000 ms beats.
    // At 40 bpm it would be 6000 ms, so it is held at the 4000 ms end of the range. 1/16 at 999
    // bpm is 15000 / 999 ms. The quarter triplet is two thirds of 500 ms.
    const Case cases[] = {
        { "1/4", 120.0, 500.0f },
        { "1/1", 60.0, 4000.0f },
        { "1/1", 40.0, 4000.0f },
        { "1/16", 999.0, (float) (15000.0 / 999.0) },
        { "1/8.", std::nullopt, 375.0f },
        { "1/4T", 120.0, (float) (2.0f / 3.0f * 60000.0 / 120.0) },
        { "1/4", 0.0, 500.0f },  // a zero tempo is ignored
        { "1/4", -90.0, 500.0f }, // and so is a negative one
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.playHead.bpm = c.bpm;
        // The choice is set by its index in divisionNames, so each case's text must match a listed
        // name exactly.
        h.set (ids::division, (float) kelvane::divisionNames().indexOf (c.division));
        // A block is processed so the processor reads the play head's tempo before the time is
        // checked.
        h.processSilence (16);
        EXPECT_FLOAT_EQ (h.processor->getDelayTimeMs(), c.expectedMs) << c.division;
    }

    ProcessorHarness free;
    free.set (ids::sync, 0);
    free.set (ids::delayMs, 1234.5f);
    // No block is processed here: with sync off, the time comes straight from delayMs.
    EXPECT_FLOAT_EQ (free.processor->getDelayTimeMs(), 1234.5f);
}

TEST (DelayTime, TempoSurvivesPlayHeadsWithoutTempo)
{
    ProcessorHarness h;
    h.playHead.bpm = 90.0;
    h.processSilence (8);
    // The steps take away the tempo, then the whole position, then give a NaN tempo; none of them
    // may replace the last valid 90 bpm.
    h.playHead.bpm.reset();
    h.processSilence (8);
    h.playHead.reportsPosition = false;
    h.processSilence (8);
    h.playHead.bpm = std::numeric_limits<double>::quiet_NaN();
    h.playHead.reportsPosition = true;
    h.processSilence (8);
    EXPECT_DOUBLE_EQ (h.processor->hostBpm.load(), 90.0);
    // Preparing again, as a host does for a new rate, must not reset the remembered tempo either.
    h.prepare (44100.0);
    EXPECT_DOUBLE_EQ (h.processor->hostBpm.load(), 90.0);
}

TEST (DelayTime, LockedLoopTime)
{
    struct Case
    {
        float delayMs, offset, expected;
    };
    // The offset is a percentage of delayMs and the result stays within the delay range. 2 ms at
    // -25% gives 1.5 ms. 3500 ms at +25% would be 4375 ms and stops at 4000. 1 ms at -25% would be
    // 0.75 ms and stops at 1. 400 ms at +10% gives 440 ms.
    const Case cases[] = { { 2, -25, 1.5f }, { 3500, 25, 4000 }, { 1, -25, 1 }, { 400, 10, 440 } };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.set (ids::sync, 0);
        h.set (ids::delayMs, c.delayMs);
        h.set (ids::lockTimeOffset, c.offset);
        EXPECT_FLOAT_EQ (h.processor->getLockedLoopTimeMs(), c.expected) << c.delayMs << " ms " << c.offset << " %";
    }
}

namespace
{
// Stops at the first sample whose magnitude is above 0.05, so it finds the earliest echo rather
// than the loudest one; it gives -1 when no sample passes.
int firstPeakIndex (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    int best = -1;
    float bestValue = 0.05f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > bestValue)
            return i;
    return best;
}
} // namespace

TEST (EnginePreparation, LongestDelayPerSampleRate)
{
    struct Case
    {
        double rate;
        int longestDelay;
    };
    // Four seconds up to 192 kHz; above it the line keeps its size, so the delay halves.
    const Case cases[] = { { 44100.0, 176400 }, { 192000.0, 768000 }, { 384000.0, 768000 } };

    for (const auto& c : cases)
    {
        ProcessorHarness h (c.rate);
        h.set (ids::sync, 0);
        h.set (ids::delayMs, 4000);
        h.set (ids::feedback, 0);
        h.set (ids::mix, 1);
        h.prepare (c.rate);

        // Leaves 100 samples of room past the expected echo. At 44.1 kHz, 4000 ms is 4 × 44100 =
        // 176400 samples.
        auto out = h.processImpulse (c.longestDelay + 100);
        EXPECT_EQ (firstPeakIndex (out), c.longestDelay) << c.rate;
    }
}

TEST (EnginePreparation, LockedLoopKeepsItsLengthAcrossRateChange)
{
    ProcessorHarness h (44100.0);
    h.set (ids::sync, 0);
    h.set (ids::delayMs, 500);
    h.set (ids::feedback, 0);
    h.set (ids::mix, 1);
    h.prepare (44100.0);

    // The impulse is recorded at 44.1 kHz, where 500 ms is 22050 samples, and only then is the
    // loop locked.
    h.processImpulse (1000);
    h.set (ids::lock, 1);
    h.processSilence (30000);

    // At 96 kHz, a loop that keeps its time rather than its sample count repeats every 0.5 × 96000
    // = 48000 samples.
    h.prepare (96000.0);
    auto out = h.processSilence (150000);

    std::vector<int> peaks;
    for (int i = 1; i + 1 < out.getNumSamples(); ++i)
    {
        const auto v = std::abs (out.getSample (0, i));
        // Using >= on the left and > on the right counts a flat two-sample top once, at its first
        // sample.
        if (v > 0.05f && v >= std::abs (out.getSample (0, i - 1)) && v > std::abs (out.getSample (0, i + 1)))
            peaks.push_back (i);
    }

    ASSERT_GE (peaks.size(), 2u);
    // Only the spacing is checked, so where the first peak lands after the rate change does not
    // matter.
    EXPECT_NEAR (peaks[1] - peaks[0], 48000, 1);
    EXPECT_FLOAT_EQ (h.processor->getLockedLoopTimeMs(), 500.0f);
}

TEST (EnginePreparation, RepreparingSilencesUnlockedEchoesAndKeepsLockedOnes)
{
    // The same setup runs twice, and only the lock differs between the runs.
    for (const bool locked : { false, true })
    {
        ProcessorHarness h;
        h.set (ids::sync, 0);
        h.set (ids::delayMs, 100);
        h.set (ids::feedback, 0.5f);
        h.set (ids::mix, 1);
        h.prepare (48000.0);
        // At 48 kHz, 100 ms is 4800 samples, so this 2400-sample block holds the impulse and no
        // echo yet.
        h.processImpulse (2400);
        if (locked)
        {
            h.set (ids::lock, 1);
            h.processSilence (4800);
        }

        h.prepare (48000.0);
        const auto out = h.processSilence (9600);
        // 9600 samples cover two delay times. The output must stay below 0.01 only in the unlocked
        // case.
        EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()) > 0.01f, locked) << (locked ? "locked" : "unlocked");
    }
}
