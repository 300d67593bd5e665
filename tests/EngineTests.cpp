// The audio engine through processBlock on real buffers.

#include "ProcessorHarness.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace ids = kelvane::ids;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// Settings applied before preparation, so every smoother starts settled.
std::unique_ptr<ProcessorHarness> engine (const Settings& settings, double rate = 48000.0, int channels = 2,
                                          int sidechainChannels = 0)
{
    auto h = std::make_unique<ProcessorHarness> (rate, channels, sidechainChannels);
    for (const auto& [id, value] : settings)
        h->set (id, value);
    h->prepare (rate);
    return h;
}

const Settings plainDelay10ms { { ids::sync, 0 }, { ids::delayMs, 10 }, { ids::feedback, 0 }, { ids::mix, 1 } };

Settings with (Settings base, const Settings& more)
{
    base.insert (base.end(), more.begin(), more.end());
    return base;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    return buffer.getRMSLevel (channel, start, length);
}

// How far the default 20 Hz high-pass lowers the first sample of an impulse.
constexpr float highPassImpulseLoss = 0.003f;
} // namespace

TEST (DelayCore, ImpulseComesOutOnceAfterTheDelay)
{
    auto h = engine (plainDelay10ms);
    const auto out = h->processImpulse (2000);

    EXPECT_NEAR (out.getSample (0, 480), 1.0f, highPassImpulseLoss);
    EXPECT_NEAR (out.getSample (1, 480), 1.0f, highPassImpulseLoss);
    EXPECT_LT (out.getMagnitude (0, 0, 480), 1e-6f);
    EXPECT_LT (out.getMagnitude (0, 481, 1500), 0.01f) << "no repeat without feedback";
}

TEST (DelayCore, FeedbackDecaysEachRepeat)
{
    auto h = engine (with (plainDelay10ms, { { ids::feedback, 0.5f } }));
    const auto out = h->processImpulse (2000);

    EXPECT_NEAR (out.getSample (0, 480), 1.0f, highPassImpulseLoss);
    EXPECT_NEAR (out.getSample (0, 960), 0.5f, highPassImpulseLoss);
    EXPECT_NEAR (out.getSample (0, 1440), 0.25f, highPassImpulseLoss);
}

TEST (DelayCore, PingPongAlternatesFromTheLeft)
{
    auto h = engine (with (plainDelay10ms, { { ids::feedback, 0.5f }, { ids::pingPong, 1 } }));
    const auto out = h->processImpulse (2000, 1.0f, 0.0f);

    EXPECT_NEAR (out.getSample (0, 480), 0.70710677f, highPassImpulseLoss);
    EXPECT_NEAR (out.getSample (1, 480), 0.0f, 1e-6f);
    EXPECT_NEAR (out.getSample (0, 960), 0.0f, 1e-3f);
    EXPECT_NEAR (out.getSample (1, 960), 0.70710677f * 0.5f, highPassImpulseLoss);
    EXPECT_NEAR (out.getSample (0, 1440), 0.70710677f * 0.25f, highPassImpulseLoss);
}

TEST (DelayCore, EqualPowerMixAndWidth)
{
    // The dry path at mix 0.5 is cos(pi/4) of the dry path at mix 0.
    auto dryOnly = engine ({ { ids::mix, 0 } });
    auto half = engine ({ { ids::mix, 0.5f } });
    const auto a = dryOnly->processImpulse (4);
    const auto b = half->processImpulse (4);
    EXPECT_NEAR (b.getSample (0, 0) / a.getSample (0, 0), 0.70710677f, 1e-6f);

    struct Case
    {
        float width, left, right;
    };
    for (const auto& c : { Case { 0, 0.5f, 0.5f }, Case { 1, 1, 0 }, Case { 2, 1.5f, -0.5f } })
    {
        auto h = engine (with (plainDelay10ms, { { ids::width, c.width } }));
        const auto out = h->processImpulse (600, 1.0f, 0.0f);
        EXPECT_NEAR (out.getSample (0, 480), c.left, 0.01f) << "width " << c.width;
        EXPECT_NEAR (out.getSample (1, 480), c.right, 0.01f) << "width " << c.width;
    }
}

TEST (DelayCore, SourceMuteKeepsTheTailAndSilencesTheDry)
{
    auto h = engine ({ { ids::sync, 0 }, { ids::delayMs, 100 }, { ids::feedback, 0.5f }, { ids::mix, 0.5f } });
    h->processImpulse (100);
    h->set (ids::srcMute, 1);
    const auto out = h->run (ProcessorHarness::noise (2, 14400, 0.5f));

    // The dry signal fades out within 20 ms and no new input enters the lines,
    // while the impulse's echoes (every 4800 samples from 100 samples before
    // this run) keep sounding and decaying.
    EXPECT_LT (out.getMagnitude (0, 1000, 3600), 1e-3f);
    EXPECT_NEAR (std::abs (out.getSample (0, 4700)), 0.70710677f, 0.01f);
    EXPECT_NEAR (std::abs (out.getSample (0, 9500)), 0.70710677f * 0.5f, 0.01f);
}

TEST (DelayCore, NonFiniteInputBecomesSilenceAndPoisonsNothing)
{
    auto h = engine (with (plainDelay10ms, { { ids::feedback, 0.9f }, { ids::mix, 0.5f } }));
    auto input = ProcessorHarness::noise (2, 9600, 0.3f);
    input.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 11, std::numeric_limits<float>::infinity());
    input.setSample (0, 12, -std::numeric_limits<float>::infinity());

    const auto out = h->run (input);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (rms (out, 0, 4800, 4800), 0.05f);
}

TEST (DelayCore, MonoProcessesChannelZeroOnly)
{
    auto h = engine (with (plainDelay10ms, { { ids::pingPong, 1 }, { ids::width, 0 } }), 48000.0, 1);
    const auto out = h->processImpulse (600);
    ASSERT_EQ (out.getNumChannels(), 1);
    EXPECT_NEAR (out.getSample (0, 480), 1.0f, highPassImpulseLoss) << "no cross-feed or width in mono";
}

TEST (DelayCore, EmptyBlocksRunOnlyTheBlockSteps)
{
    auto h = engine ({});
    h->playHead.bpm = 90.0;
    h->playHead.playing = false;
    juce::AudioBuffer<float> empty (2, 0);
    h->process (empty);
    EXPECT_DOUBLE_EQ (h->processor->hostBpm.load(), 90.0);
    EXPECT_FALSE (h->processor->hostPlaying.load());
    EXPECT_EQ (h->processor->samplesProcessed.load(), 0);
}

TEST (DelayCore, TransportFlagFollowsThePlayHeadExactly)
{
    // The editor reads the flag at any moment, even while the engine is asking
    // the play head: a stopped host must never be shown as playing.
    struct WatchingPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            sawPlaying = sawPlaying || processor->hostPlaying.load();
            PositionInfo info;
            info.setIsPlaying (false);
            return info;
        }
        DelayProcessor* processor = nullptr;
        mutable bool sawPlaying = false;
    };

    auto h = engine ({});
    WatchingPlayHead head;
    head.processor = h->processor.get();
    h->processor->setPlayHead (&head);
    h->processSilence (16);
    head.sawPlaying = false;
    for (int block = 0; block < 4; ++block)
        h->processSilence (16);
    EXPECT_FALSE (head.sawPlaying);
    EXPECT_FALSE (h->processor->hostPlaying.load());
}

namespace
{
// A sinusoid obeys x[t-1] + x[t+1] = 2 cos(w) x[t]; a dropped or stray sample
// breaks that by about its own size. Returns the worst break in [from, to).
float largestSineBreak (const float* x, int from, int to, double hz, double rate)
{
    const auto twoCos = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * hz / rate);
    double worst = 0.0;
    for (int t = std::max (1, from); t < to - 1; ++t)
        worst = std::max (worst, std::abs ((double) x[t - 1] + x[t + 1] - twoCos * x[t]));
    return (float) worst;
}
} // namespace

TEST (DelayCore, SyncedDelaysStayWholeAcrossTheLineWrap)
{
    // Delay times a hair above a whole number of samples, where the read just
    // behind the write position wraps to the end of the line.
    struct Case
    {
        double rate, bpm;
        int division;
        float quarterNotes;
    };
    for (const auto& c : { Case { 48000.0, 150.0, 4, 2.0f / 3.0f }, Case { 44100.0, 75.0, 1, 1.0f / 3.0f },
                           Case { 192000.0, 49.0, 3, 0.5f } })
    {
        auto h = engine ({ { ids::sync, 1 }, { ids::division, (float) c.division }, { ids::feedback, 0 }, { ids::mix, 1 } },
                         c.rate);
        h->playHead.bpm = c.bpm;
        const auto lineLength = (int) std::ceil (c.rate * 4.0) + 2;
        const auto delay = (int) std::ceil (c.quarterNotes * 60.0 / c.bpm * c.rate);
        // At its peak where the line wraps, so that a lost sample there is a full-scale one.
        juce::AudioBuffer<float> input (1, lineLength + delay + 4096);
        for (int t = 0; t < input.getNumSamples(); ++t)
            input.setSample (0, t, (float) std::cos (2.0 * juce::MathConstants<double>::pi * 440.0 * (t - lineLength) / c.rate));
        const auto out = h->run (input, 4096);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (largestSineBreak (out.getReadPointer (ch), delay + 64, out.getNumSamples(), 440.0, c.rate), 0.01f)
                << c.rate << " Hz, " << c.bpm << " BPM, division " << c.division << ", channel " << ch;
    }
}

TEST (DelayCore, AWanderingHostTempoStillLetsTheDelayGlideInTime)
{
    // Hosts that derive the tempo from sample positions report it a float step
    // apart from block to block. That must not keep restarting the glide.
    auto h = engine ({ { ids::sync, 1 }, { ids::division, 6 }, { ids::feedback, 0 }, { ids::mix, 1 } });
    int block = 0;
    const auto runBlocks = [&] (int count, bool impulse)
    {
        juce::AudioBuffer<float> out (2, count * 480);
        for (int b = 0; b < count; ++b, ++block)
        {
            h->playHead.bpm = block % 2 == 0 ? 120.0 : 120.00001;
            juce::AudioBuffer<float> buffer (2, 480);
            buffer.clear();
            if (impulse && b == 0)
                buffer.setSample (0, 0, 1.0f);
            h->process (buffer);
            out.copyFrom (0, b * 480, buffer, 0, 0, 480);
        }
        return out;
    };

    runBlocks (100, false);
    h->set (ids::division, 3); // 1/4 to 1/8: 24000 to 12000 samples in 150 ms
    runBlocks (16, false);
    const auto out = runBlocks (30, true);
    const auto* left = out.getReadPointer (0);
    const auto peak = std::max_element (left, left + out.getNumSamples(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_NEAR ((int) (peak - left), 12000, 1);
}

//==============================================================================
namespace
{
constexpr int loop500ms = 24000;

// A 500 ms delay locked after a second of noise, then fed silence.
std::unique_ptr<ProcessorHarness> lockedNoiseLoop (const Settings& extra = {})
{
    auto h = engine (with ({ { ids::sync, 0 }, { ids::delayMs, 500 }, { ids::feedback, 0 }, { ids::mix, 1 } }, extra));
    h->run (ProcessorHarness::noise (2, 48000, 0.5f));
    h->set (ids::lock, 1);
    return h;
}

juce::AudioBuffer<float> silence (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    return buffer;
}
} // namespace

TEST (LockLoop, RepeatsTheCapturedLoopExactlyForever)
{
    auto h = lockedNoiseLoop();
    h->run (silence (48000));
    const auto first = h->processor->readLatestSnapshot();
    EXPECT_EQ (first.windowSamples, loop500ms);

    h->run (silence (48000 * 20));
    const auto later = h->processor->readLatestSnapshot();
    EXPECT_EQ (later.windowSamples, loop500ms);
    EXPECT_EQ (later.peaks, first.peaks) << "a repeating loop stands still, sample for sample";
    EXPECT_GT (*std::max_element (later.peaks.begin(), later.peaks.end()), 0.3f);

    // Once the live delay has emptied, the wet signal is the loop at 0.70710677.
    const auto locked = h->run (silence (loop500ms * 2));
    EXPECT_NEAR (rms (locked, 0, 0, loop500ms), rms (locked, 0, loop500ms, loop500ms), 1e-4f);
}

TEST (LockLoop, LevelOfTheLockedLoop)
{
    auto reference = engine ({ { ids::sync, 0 }, { ids::delayMs, 500 }, { ids::feedback, 0 }, { ids::mix, 1 } });
    const auto input = ProcessorHarness::noise (2, 48000, 0.5f);
    const auto heard = reference->run (input);

    // The recirculation gain rises to one over the 40 ms of the lock crossfade, so the
    // loop's first 40 ms are faded once; the rest plays at its captured level.
    auto h = lockedNoiseLoop();
    const auto locked = h->run (silence (loop500ms * 4));
    const auto faded = 2000;
    const auto heardLevel = rms (heard, 0, loop500ms + faded, loop500ms - faded);
    EXPECT_NEAR (rms (locked, 0, loop500ms * 3 + faded, loop500ms - faded) / heardLevel, 0.70710677f, 0.005f);
}

TEST (LockLoop, LoopLengthFollowsTheOffsetWithinTheGrowthLimit)
{
    auto h = lockedNoiseLoop();
    h->run (silence (4800));
    h->set (ids::lockTimeOffset, -25);
    h->run (silence (9600));
    EXPECT_EQ (h->processor->readLatestSnapshot().windowSamples, 18000);

    // Lengthening moves at most half a sample per frame, so it only ever
    // reaches material recorded as part of the loop (one sample per frame).
    auto g = lockedNoiseLoop();
    g->run (silence (512));
    g->set (ids::delayMs, 4000);
    g->run (silence (3584));
    const auto window = g->processor->readLatestSnapshot().windowSamples;
    EXPECT_GE (window, loop500ms + 1000);
    EXPECT_LE (window, loop500ms + 3584 / 2);
}

TEST (LockLoop, SaturationCeiling)
{
    auto h = lockedNoiseLoop ({ { ids::lockSat, 1 } });
    h->run (ProcessorHarness::noise (2, 4800, 0.0f));
    h->run (silence (loop500ms * 3));
    const auto& peaks = h->processor->readLatestSnapshot().peaks;
    const auto peak = *std::max_element (peaks.begin(), peaks.end());
    EXPECT_LE (peak, 0.1f);
    EXPECT_GT (peak, 0.05f);
}

TEST (LockLoop, RingModulationOnlyAboveHalfAHertz)
{
    const auto render = [] (float ringHz)
    {
        auto h = lockedNoiseLoop ({ { ids::lockRing, ringHz } });
        return h->run (silence (48000));
    };
    const auto off = render (0.0f);
    const auto half = render (0.5f);
    const auto ringed = render (100.0f);

    for (int i = 0; i < off.getNumSamples(); ++i)
        ASSERT_EQ (off.getSample (0, i), half.getSample (0, i)) << i;
    EXPECT_GT (std::abs (ringed.getSample (0, 30000) - off.getSample (0, 30000)), 1e-4f);
}

TEST (LockLoop, JitterEchoFadesInAndOut)
{
    // Lock first, let the live delay empty, then compare with and without the echo.
    auto plain = lockedNoiseLoop();
    auto jitter = lockedNoiseLoop();
    plain->run (silence (48000));
    jitter->run (silence (48000));
    jitter->set (ids::lockJitter, 1);

    const auto a = plain->run (silence (48000 * 4));
    const auto b = jitter->run (silence (48000 * 4));
    juce::AudioBuffer<float> difference (b);
    for (int c = 0; c < 2; ++c)
        difference.addFrom (c, 0, a, c, 0, a.getNumSamples(), -1.0f);

    const auto early = rms (difference, 0, 24000, 12000);
    const auto late = rms (difference, 0, 48000 * 3 + 24000, 12000);
    EXPECT_GT (late, 0.01f);
    EXPECT_GT (late, early * 3.0f) << "the echo is still fading in during its first second";

    jitter->set (ids::lockJitter, 0);
    plain->run (silence (9600 + 48));
    jitter->run (silence (9600 + 48));
    const auto afterA = plain->run (silence (4800));
    const auto afterB = jitter->run (silence (4800));
    // Only the output filter's memory of the echo remains.
    for (int i = 0; i < afterA.getNumSamples(); ++i)
        ASSERT_NEAR (afterA.getSample (0, i), afterB.getSample (0, i), 1e-4f) << "faded out within 0.2 s, at " << i;
}

TEST (LockLoop, ReleasingTheLockLetsTheLoopDecay)
{
    auto h = lockedNoiseLoop ({ { ids::feedback, 0.3f } });
    h->run (silence (48000));
    h->set (ids::lock, 0);
    const auto out = h->run (silence (48000 * 4));
    EXPECT_LT (rms (out, 0, 48000 * 3, 48000), 0.01f * rms (out, 0, 0, 24000));
}

TEST (LockLoop, LengtheningFasterThanTheLoopGrowsLeavesNoSilentGap)
{
    // Asked for a loop eight times as long as the captured one, the loop can
    // only grow into material it has recorded; it must keep sounding while it
    // grows and after, instead of holding one sample.
    auto h = lockedNoiseLoop();
    h->run (silence (4800));
    h->set (ids::delayMs, 4000);
    const auto out = h->run (silence (48000 * 12));

    // The loop's first 40 ms were faded in once at the capture; nothing else is quiet.
    int quietWindows = 0;
    for (int start = 0; start + 480 <= out.getNumSamples(); start += 480)
    {
        quietWindows = rms (out, 0, start, 480) < 0.02f ? quietWindows + 1 : 0;
        ASSERT_LT (quietWindows, 10) << "silent for 100 ms up to frame " << start;
    }
}

TEST (Numerics, NonFiniteParametersCountAsTheirDefaults)
{
    // Whatever a host sends, a parameter that is not a number must not silence
    // the track: the engine hears its default, and takes up the next real value
    // from there.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* id;
        float bad, later;
    };
    const Case cases[] = {
        { ids::mix, nan, 0.7f },          { ids::outGain, nan, -6 },       { ids::width, inf, 0.2f },
        { ids::feedback, nan, 0.8f },     { ids::delayMs, nan, 20 },       { ids::lockRing, nan, 300 },
        { ids::lockRing, inf, 300 },      { ids::filterHz, -inf, 3000 },   { ids::filterRes, nan, 0.5f },
        { ids::filterEnv, nan, 2 },       { ids::scDuck, nan, 1 },         { ids::scAttack, nan, 50 },
        { ids::scRelease, inf, 500 },     { ids::inGain, nan, 6 },         { ids::lockSat, nan, 1 },
        { ids::lockTimeOffset, inf, -20 }, { ids::division, nan, 2 },      { ids::filterType, nan, 2 },
        { ids::sync, nan, 0 },            { ids::pingPong, nan, 1 },
    };

    const auto input = ProcessorHarness::noise (2, 24000, 0.5f, 6);
    for (const auto& c : cases)
    {
        // The loop is locked, so the ring, saturation and loop time are heard too.
        auto bad = lockedNoiseLoop ({ { ids::lockJitter, 1 } });
        auto good = lockedNoiseLoop ({ { ids::lockJitter, 1 } });
        auto* parameter = bad->processor->presetState.getParameter (c.id);
        bad->processor->presetState.getRawParameterValue (c.id)->store (c.bad);
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        good->set (c.id, defaultValue);

        for (int phase = 0; phase < 2; ++phase)
        {
            if (phase == 1)
            {
                bad->set (c.id, c.later);
                good->set (c.id, c.later);
            }
            const auto a = bad->run (input, 333);
            const auto b = good->run (input, 333);
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()), 0)
                    << c.id << " = " << c.bad << (phase == 0 ? "" : ", then a real value") << ", channel " << ch;
        }
    }
}

//==============================================================================
TEST (Gain, InputGainRampsAndRestarts)
{
    auto h = engine ({});
    const auto gainAfter = [&] (int frames)
    {
        float gain = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            juce::AudioBuffer<float> one (2, 1);
            one.clear();
            one.setSample (0, 0, 0.1f);
            h->processor->inputPeak[0].store (0.0f);
            h->process (one);
            gain = h->processor->inputPeak[0].load() / 0.1f;
        }
        return gain;
    };

    h->set (ids::inGain, 12);
    EXPECT_NEAR (gainAfter (960), 3.981072f, 1e-5f) << "20 ms ramp at 48 kHz";

    h->set (ids::inGain, 0);
    const auto midway = gainAfter (480);
    EXPECT_NEAR (midway, (3.981072f + 1.0f) / 2.0f, 1e-3f);
    h->set (ids::inGain, -6);
    EXPECT_NEAR (gainAfter (1), midway + (0.501187f - midway) / 960.0f, 1e-5f) << "restarts from the current gain";
    EXPECT_NEAR (gainAfter (959), 0.501187f, 1e-5f);
}

TEST (Gain, OutputGainAndSettledBypass)
{
    auto loud = engine ({ { ids::mix, 0 } });
    auto quiet = engine ({ { ids::mix, 0 }, { ids::outGain, -18 } });
    const auto input = ProcessorHarness::noise (2, 4800, 0.5f);
    EXPECT_NEAR (rms (quiet->run (input), 0, 2400, 2400) / rms (loud->run (input), 0, 2400, 2400), 0.12589254f, 1e-4f);

    auto h = engine ({ { ids::feedback, 0.6f }, { ids::inGain, 6 }, { ids::outGain, 9 } });
    h->run (ProcessorHarness::noise (2, 48000, 0.5f, 2));
    h->set (ids::bypass, 1);
    h->run (ProcessorHarness::noise (2, 4800, 0.5f, 3));

    const auto bypassedInput = ProcessorHarness::noise (2, 9600, 0.5f, 4);
    const auto bypassed = h->run (bypassedInput, 333);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < bypassed.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.getSample (c, i), bypassedInput.getSample (c, i)) << "bit for bit at " << i;

    // Released, the echoes that accumulated meanwhile come back.
    h->set (ids::bypass, 0);
    const auto released = h->run (silence (48000));
    EXPECT_GT (rms (released, 0, 4800, 24000), 0.05f);
}

TEST (Ducking, FromInputAndSidechain)
{
    struct Case
    {
        const char* description;
        int sidechainChannels;
        float source;
        bool loudInput, loudSidechain, ducked;
    };
    const Case cases[] = {
        { "loud input ducks", 0, 0, true, false, true },
        { "stereo sidechain ducks", 2, 1, false, true, true },
        { "mono sidechain ducks", 1, 1, false, true, true },
        { "sidechain selected but absent", 0, 1, true, false, false },
        { "quiet sidechain", 2, 1, true, false, false },
    };

    for (const auto& c : cases)
    {
        auto h = engine ({ { ids::sync, 0 }, { ids::delayMs, 500 }, { ids::feedback, 0 }, { ids::mix, 1 },
                           { ids::scDuck, 1 }, { ids::scSource, c.source } },
                         48000.0, 2, c.sidechainChannels);
        h->run (ProcessorHarness::noise (2, 48000, 0.5f));
        h->set (ids::lock, 1);
        h->set (ids::srcMute, 1); // the input still drives the detector, but adds nothing to the output
        h->run (silence (48000));

        const auto loud = ProcessorHarness::noise (2, 48000, 1.0f, 9);
        const auto quiet = silence (48000);
        const auto sidechain = c.sidechainChannels > 0 ? ProcessorHarness::noise (c.sidechainChannels, 48000, c.loudSidechain ? 1.0f : 0.0f, 5)
                                                       : juce::AudioBuffer<float>();
        const auto out = h->run (c.loudInput ? loud : quiet, 512, c.sidechainChannels > 0 ? &sidechain : nullptr);
        const auto level = rms (out, 0, 24000, 24000);
        if (c.ducked)
            EXPECT_LT (level, 0.01f) << c.description;
        else
            EXPECT_GT (level, 0.1f) << c.description;
    }
}

//==============================================================================
namespace
{
float sineGain (const Settings& settings, double hz, double rate = 48000.0)
{
    auto h = engine (with ({ { ids::mix, 0 } }, settings), rate);
    const auto input = ProcessorHarness::sine (2, (int) rate, hz, rate, 0.25f);
    const auto out = h->run (input);
    return rms (out, 0, (int) rate / 2, (int) rate / 2) / rms (input, 0, (int) rate / 2, (int) rate / 2);
}
} // namespace

TEST (Filter, ResponsesOfTheThreeTypes)
{
    const Settings lp { { ids::filterType, 1 }, { ids::filterHz, 1000 } };
    const Settings hp { { ids::filterType, 0 }, { ids::filterHz, 1000 } };
    const Settings notch { { ids::filterType, 2 }, { ids::filterHz, 1000 } };

    EXPECT_NEAR (sineGain (lp, 100), 1.0f, 0.02f);
    EXPECT_LT (sineGain (lp, 10000), 0.02f);
    EXPECT_NEAR (sineGain (lp, 1000), 0.70710677f, 0.01f);
    EXPECT_NEAR (sineGain (hp, 10000), 1.0f, 0.02f);
    EXPECT_LT (sineGain (hp, 100), 0.02f);
    EXPECT_LT (sineGain (notch, 1000), 0.01f);
    EXPECT_NEAR (sineGain (notch, 100), 1.0f, 0.02f);
    EXPECT_NEAR (sineGain ({}, 1000), 1.0f, 0.001f) << "the default high-pass at 20 Hz leaves the band alone";
}

TEST (Filter, TypeChangesCrossfade)
{
    auto h = engine ({ { ids::mix, 0 }, { ids::filterHz, 1000 } });
    h->run (ProcessorHarness::sine (2, 4800, 300.0, 48000.0, 0.5f));
    h->set (ids::filterType, 1);
    const auto out = h->run (ProcessorHarness::sine (2, 4800, 300.0, 48000.0, 0.5f), 4800);

    float largestStep = 0.0f;
    for (int i = 1; i < out.getNumSamples(); ++i)
        largestStep = std::max (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 0.5f * 2.0f * juce::MathConstants<float>::pi * 300.0f / 48000.0f * 1.5f);
}

TEST (Filter, CutoffLimitsAndEnvelope)
{
    struct Case
    {
        double rate;
        float filterHz, octaves, inputLevel, expectedCutoff;
    };
    const Case cases[] = {
        { 44100.0, 20000, 0, 0.5f, 20000.0f },
        { 32000.0, 20000, 0, 0.5f, 15680.0f },
        { 48000.0, 1000, 4, 1.0f, 16000.0f },
        { 48000.0, 1000, -4, 1.0f, 62.5f },
        { 48000.0, 10000, 4, 1.0f, 20000.0f },
        { 48000.0, 30, -4, 1.0f, 20.0f },
        { 48000.0, 1000, 4, 0.0f, 1000.0f },
    };

    for (const auto& c : cases)
    {
        auto h = engine ({ { ids::filterHz, c.filterHz }, { ids::filterEnv, c.octaves }, { ids::scAttack, 1 } }, c.rate);
        juce::AudioBuffer<float> dc (2, (int) c.rate / 2);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (dc.getWritePointer (ch), c.inputLevel, dc.getNumSamples());
        h->run (dc);
        EXPECT_NEAR (h->processor->displayCutoffHz.load(), c.expectedCutoff, c.expectedCutoff * 1e-3f)
            << c.rate << " Hz, " << c.filterHz << " Hz, " << c.octaves << " octaves";
        const auto moved = c.octaves != 0 && c.inputLevel > 0;
        EXPECT_EQ (h->processor->envelopeActivity.load() > 0.99f, moved);
    }
}

TEST (Filter, ActivityIsZeroWhenSilentOrBypassed)
{
    auto silent = engine ({ { ids::filterHz, 1000 }, { ids::filterEnv, 4 }, { ids::srcMute, 1 }, { ids::feedback, 0 } });
    juce::AudioBuffer<float> dc (2, 24000);
    dc.clear();
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 1.0f, dc.getNumSamples());
    silent->run (dc);
    EXPECT_GT (silent->processor->displayCutoffHz.load(), 15000.0f) << "the cutoff still moves";
    EXPECT_EQ (silent->processor->envelopeActivity.load(), 0.0f);

    auto bypassed = engine ({ { ids::filterHz, 1000 }, { ids::filterEnv, 4 }, { ids::bypass, 1 } });
    bypassed->run (dc);
    EXPECT_EQ (bypassed->processor->envelopeActivity.load(), 0.0f);
}

//==============================================================================
TEST (DisplayFeed, SnapshotCadenceAndHandOver)
{
    auto h = engine ({});
    auto& p = *h->processor;

    // The first block after preparation publishes, even a single sample.
    h->processSilence (1);
    const auto* first = &p.readLatestSnapshot();
    EXPECT_EQ (first->windowSamples, 18000);

    // 48 kHz, 512-sample blocks: a snapshot every second block.
    const auto input = ProcessorHarness::noise (2, 512, 0.2f);
    int published = 0;
    auto previousPhase = first->phase;
    for (int block = 0; block < 94; ++block)
    {
        juce::AudioBuffer<float> buffer (input);
        h->process (buffer);
        const auto& snapshot = p.readLatestSnapshot();
        if (snapshot.phase != previousPhase)
            ++published;
        previousPhase = snapshot.phase;
    }
    EXPECT_EQ (published, 47);

    // Two reads without a block in between see the same slot.
    const auto* a = &p.readLatestSnapshot();
    const auto* b = &p.readLatestSnapshot();
    EXPECT_EQ (a, b);

    EXPECT_GT (p.inputPeak[0].exchange (0.0f), 0.0f);
    EXPECT_EQ (p.inputPeak[0].exchange (0.0f), 0.0f);
}

TEST (DisplayFeed, PublishedAtPreparationAndBlockEnd)
{
    auto h = engine ({ { ids::filterHz, 440 } }, 96000.0);
    auto& p = *h->processor;
    EXPECT_EQ (p.displaySampleRate.load(), 96000.0f);
    EXPECT_EQ (p.displayCutoffHz.load(), 440.0f);
    EXPECT_EQ (p.envelopeActivity.load(), 0.0f);

    h->processSilence (100);
    EXPECT_EQ (p.samplesProcessed.load(), 100);
    h->set (ids::lock, 1);
    h->processSilence (96000 / 10);
    EXPECT_EQ (p.publishedLockMix.load(), 1.0f);
}

// The snapshot shows one whole loop length of the loop line, which stands still
// for a loop length at a time; what it shows must still be what the line holds
// when the window moves on, and when the write position comes round into the
// window of a loop longer than half the line. With the lock off and no feedback
// the loop line holds the input.
TEST (DisplayFeed, SnapshotShowsWhatTheLineHoldsNow)
{
    constexpr int loop = 144000, lineLength = 192002; // 3 s at 48 kHz; the line holds 4 s
    auto h = engine ({ { ids::sync, 0 }, { ids::delayMs, 3000 }, { ids::feedback, 0 } });
    auto& p = *h->processor;
    const auto peaks = [&] (int fromBin, int toBin)
    {
        const auto& bins = p.readLatestSnapshot().peaks;
        return std::pair { *std::min_element (bins.begin() + fromBin, bins.begin() + toBin),
                           *std::max_element (bins.begin() + fromBin, bins.begin() + toBin) };
    };

    // Noise up to frame 300000, then silence up to 400000. The window is frames
    // 144000 to 288000, all noise, but from frame 336002 on the writes overwrite
    // its oldest part: by 400000 its first 63998 frames, 101 bins, are silent.
    h->run (ProcessorHarness::noise (2, 300000, 0.5f));
    h->run (silence (400000 - 300000));
    ASSERT_EQ (p.readLatestSnapshot().windowSamples, loop);
    EXPECT_EQ (peaks (0, 99).second, 0.0f);
    EXPECT_GT (peaks (103, BufferSnapshot::numBins).first, 0.1f);

    // A loop length later the window is frames 288000 to 432000: 12000 frames, 19 bins, of noise.
    h->run (silence (3 * loop + 2000 - 400000));
    EXPECT_GT (peaks (0, 18).first, 0.1f);
    EXPECT_EQ (peaks (20, BufferSnapshot::numBins).second, 0.0f);
    static_assert (2 * loop > lineLength, "the window must reach back past the line's length");
}

//==============================================================================
TEST (Numerics, MaximumFeedbackWithSaturationStaysFiniteAt192kHz)
{
    auto h = engine ({ { ids::feedback, 0.95f }, { ids::pingPong, 1 }, { ids::lockSat, 1 }, { ids::filterRes, 1 },
                       { ids::filterType, 1 }, { ids::filterHz, 19000 }, { ids::inGain, 12 }, { ids::outGain, 18 } },
                     192000.0);
    const auto noise = ProcessorHarness::noise (2, 192000, 1.0f, 11);
    for (int second = 0; second < 120; ++second)
    {
        if (second == 30)
            h->set (ids::lock, 1);
        if (second == 60)
            h->set (ids::lockJitter, 1);
        const auto out = h->run (noise, 4096);
        ASSERT_TRUE (allFinite (out)) << "second " << second;
    }
}

TEST (Numerics, DenormalRangeTailsStayFinite)
{
    auto h = engine (with (plainDelay10ms, { { ids::feedback, 0.95f }, { ids::filterType, 1 }, { ids::filterRes, 1 },
                                             { ids::filterHz, 5000 } }));
    auto tiny = ProcessorHarness::noise (2, 48000, 1e-38f);
    const auto out = h->run (tiny);
    EXPECT_TRUE (allFinite (out));
    const auto after = h->run (ProcessorHarness::noise (2, 4800, 0.5f));
    EXPECT_TRUE (allFinite (after));
    EXPECT_GT (rms (after, 0, 0, 4800), 0.1f);
}

TEST (Numerics, ANonFiniteRingFrequencyDoesNotSilenceTheRingModulatorForGood)
{
    auto h = lockedNoiseLoop ({ { ids::lockRing, 100 } });
    h->run (silence (48000));
    auto* ring = h->processor->presetState.getParameter (ids::lockRing);
    ring->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    h->run (silence (4800));
    h->set (ids::lockRing, 100);
    const auto out = h->run (silence (48000));
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (rms (out, 0, 24000, 24000), 0.05f);
}

//==============================================================================
// Steady blocks take a shortcut through the lines and the mix; it must give the
// frame loop's samples bit for bit, whatever the settings and the history.
TEST (SteadyBlocks, MatchTheFrameLoopBitForBit)
{
    struct Case
    {
        const char* description;
        Settings settings;
        int channels = 2;
        int sidechainChannels = 0;
        int blockSize = 512;
        double rate = 48000.0;
    };
    const Settings shortDelay { { ids::sync, 0 }, { ids::delayMs, 1 }, { ids::feedback, 0.9f } };
    const Case cases[] = {
        { "defaults", {} },
        { "ping-pong, wide, heavy feedback", { { ids::pingPong, 1 }, { ids::width, 2 }, { ids::feedback, 0.95f } } },
        { "one millisecond, odd blocks", shortDelay, 2, 0, 37 },
        { "the longest delay at 44.1 kHz", { { ids::sync, 0 }, { ids::delayMs, 4000 } }, 2, 0, 4096, 44100.0 },
        { "resonant low-pass", { { ids::filterType, 1 }, { ids::filterHz, 3000 }, { ids::filterRes, 0.9f } } },
        { "notch, muted source, gains", { { ids::filterType, 2 }, { ids::srcMute, 1 }, { ids::outGain, 12 }, { ids::mix, 0.3f } } },
        { "bypassed", { { ids::bypass, 1 } } },
        { "mono", { { ids::width, 0 } }, 1 },
        { "stereo sidechain keys the detector", { { ids::scSource, 1 }, { ids::scDuck, 1 } }, 2, 2 },
        { "mono, one-sample blocks", shortDelay, 1, 1, 1 },
    };

    for (const auto& c : cases)
    {
        // A filter envelope too shallow to move the cutoff by a float step keeps
        // every block of the second engine in the frame loop, and changes no bit.
        std::unique_ptr<ProcessorHarness> h[2];
        for (int path = 0; path < 2; ++path)
            h[path] = engine (c.settings, c.rate, c.channels, c.sidechainChannels);
        h[1]->processor->presetState.getRawParameterValue (ids::filterEnv)->store (1.0e-9f);

        const auto part = (int) c.rate;
        const auto sidechain = ProcessorHarness::noise (std::max (1, c.sidechainChannels), 2 * part, 0.7f, 3);
        const auto* key = c.sidechainChannels > 0 ? &sidechain : nullptr;
        juce::AudioBuffer<float> out[2][3];
        // Steady, then locked (the frame loop), then steady again with the loop line
        // no longer a copy of the delay line.
        for (int path = 0; path < 2; ++path)
        {
            out[path][0] = h[path]->run (ProcessorHarness::noise (c.channels, part, 0.5f, 1), c.blockSize, key);
            h[path]->set (ids::lock, 1);
            out[path][1] = h[path]->run (ProcessorHarness::noise (c.channels, part, 0.5f, 2), c.blockSize, key);
            h[path]->set (ids::lock, 0);
            out[path][2] = h[path]->run (ProcessorHarness::noise (c.channels, 2 * part, 0.5f, 3), c.blockSize, key);
        }

        for (int stage = 0; stage < 3; ++stage)
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ (std::memcmp (out[0][stage].getReadPointer (ch), out[1][stage].getReadPointer (ch),
                                        sizeof (float) * (size_t) out[0][stage].getNumSamples()),
                           0)
                    << c.description << ", stage " << stage << ", channel " << ch;
    }
}

//==============================================================================
TEST (EngineProperties, NoDropoutWhereTheLineWrapsAtAnyTempoDivisionAndRate)
{
    // A steady cosine through the wet path while the delay glides from one
    // tempo and division to the next. Each delay time is checked where its
    // read wraps round the end of the line, once the line is full and the
    // glide has settled; settings are taken in the order their wraps come up,
    // so that one run serves them all.
    const float quarterNotes[] = { 0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f, 0.75f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 4.0f };
    constexpr int margin = 16;

    for (const auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        ProcessorHarness h (rate, 1);
        for (const auto& [id, value] : Settings { { ids::sync, 1 }, { ids::feedback, 0 }, { ids::mix, 1 } })
            h.set (id, value);
        h.prepare (rate);

        const auto lineLength = (int) std::ceil (rate * 4.0) + 2;
        const auto glide = (int) (rate * 0.15);
        const auto hz = 1760.0 * rate / lineLength; // at its peak wherever the line wraps

        struct Setting
        {
            int bpm, division;
        };
        std::vector<Setting> settings;
        std::set<std::pair<int, size_t>> byWrap; // (frame of the wrap within the line, setting)
        std::set<double> seen;
        for (int bpm = 20; bpm <= 300; ++bpm)
            for (int division = 0; division < 11; ++division)
            {
                const auto ms = std::min (4000.0, (double) quarterNotes[division] * 60000.0 / bpm);
                if (! seen.insert (ms).second)
                    continue;
                byWrap.insert ({ std::min ((int) (ms * rate / 1000.0), lineLength - 2), settings.size() });
                settings.push_back ({ bpm, division });
            }

        std::vector<float> cosine ((size_t) lineLength);
        for (int t = 0; t < lineLength; ++t)
            cosine[(size_t) t] = (float) std::cos (2.0 * juce::MathConstants<double>::pi * hz * t / rate);
        const auto twoCos = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * hz / rate);

        int64_t frame = 0;
        juce::AudioBuffer<float> block (1, 4096);
        const auto runTo = [&] (int64_t end, int64_t checkFrom, const Setting* s)
        {
            float previous[2] = { 0.0f, 0.0f };
            for (; frame < end;)
            {
                const auto n = (int) std::min<int64_t> (4096, end - frame);
                block.setSize (1, n, false, false, true);
                for (int t = 0; t < n; ++t)
                    block.setSample (0, t, cosine[(size_t) ((frame + t) % lineLength)]);
                h.process (block);
                for (int t = 0; t < n; ++t)
                {
                    const auto x = block.getSample (0, t);
                    if (frame + t >= checkFrom + 2)
                    {
                        const auto broken = std::abs ((double) previous[0] + x - twoCos * previous[1]);
                        ASSERT_LT (broken, 0.02) << rate << " Hz, " << s->bpm << " BPM, division " << s->division
                                                 << ", frame " << frame + t;
                    }
                    previous[0] = previous[1];
                    previous[1] = x;
                }
                frame += n;
            }
        };

        runTo (lineLength, lineLength, nullptr); // the line fills with the cosine
        while (! byWrap.empty())
        {
            const auto earliest = frame + glide + 2 * margin;
            auto next = byWrap.lower_bound ({ (int) (earliest % lineLength), 0 });
            auto cycle = earliest - earliest % lineLength;
            if (next == byWrap.end())
            {
                next = byWrap.begin();
                cycle += lineLength;
            }
            const auto& s = settings[next->second];
            const auto wrap = cycle + next->first;
            byWrap.erase (next);

            h.playHead.bpm = s.bpm;
            h.set (ids::division, (float) s.division);
            runTo (wrap + margin, wrap - margin, &s);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST (EngineProperties, OutputIsFiniteAndBoundedForAnySettings)
{
    // Every parameter at random, a third of them not numbers, through the host
    // state and through automation, with full-scale noise: the output stays
    // finite and within what the gains can reach (input +12 dB, feedback 0.95,
    // ring, width, a resonant filter and +18 dB out, a few tens of thousands).
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const float hostile[] = { nan, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    juce::Random random (17);

    for (int trial = 0; trial < 24; ++trial)
    {
        const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
        auto h = engine ({}, rates[trial % 4], 1 + trial % 2, trial % 3);
        auto& p = *h->processor;

        const auto randomise = [&] (bool throughState)
        {
            juce::MemoryBlock state;
            p.getStateInformation (state);
            auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
            for (auto* parameter : p.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                const auto value = random.nextFloat() < 0.3f ? hostile[random.nextInt (3)]
                                                             : ranged->convertFrom0to1 (random.nextFloat());
                if (! throughState)
                    p.presetState.getRawParameterValue (ranged->getParameterID())->store (value);
                else if (auto* child = xml->getChildByAttribute ("id", ranged->getParameterID()))
                    child->setAttribute ("value", value);
            }
            if (throughState)
            {
                juce::MemoryBlock changed;
                juce::AudioProcessor::copyXmlToBinary (*xml, changed);
                p.setStateInformation (changed.getData(), (int) changed.getSize());
            }
        };

        randomise (true);
        for (int part = 0; part < 4; ++part)
        {
            if (part > 0)
                randomise (part % 2 == 0);
            const auto out = h->run (ProcessorHarness::noise (h->channels, (int) (h->sampleRate * 0.1), 1.0f, trial * 4 + part),
                                     1 + random.nextInt (4096),
                                     nullptr);
            for (int c = 0; c < out.getNumChannels(); ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (c, i)) && std::abs (out.getSample (c, i)) < 1.0e5f)
                        << "trial " << trial << ", part " << part << ", channel " << c << ", sample " << i << ": "
                        << out.getSample (c, i);
        }
    }
}
