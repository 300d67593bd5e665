// The built Kelvane.vst3, hosted as a DAW hosts it, against the reference
// engine, sample by sample, with random but reproducible settings, automation,
// layouts, rates, block sizes, tempos and input.
//
// KELVANE_REFERENCE_MINUTES=N runs fresh random seeds for N minutes instead of
// the fixed list; a failure names its seed, which KELVANE_REFERENCE_SEED=S
// replays alone.

#include "ProcessorHarness.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

namespace
{
// The play head the hosted plug-in sees, passed on to the reference as well.
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (position.bpm.has_value())
            info.setBpm (*position.bpm);
        info.setIsPlaying (position.playing);
        return info;
    }

    reference::HostPosition position;
};

// What the host sets a parameter to, and the raw value the engine then reads:
// the framework's own parameter classes, built from the parameter table, make
// the same conversion the plug-in's parameters make.
struct ShadowParameter
{
    explicit ShadowParameter (const reference::ParameterSpec& s) : spec (s)
    {
        const juce::ParameterID id { s.id, 1 };
        if (s.kind == reference::ParameterSpec::floating)
            parameter = std::make_unique<juce::AudioParameterFloat> (
                id, s.name, juce::NormalisableRange<float> (s.start, s.end, s.interval, s.skew), s.defaultValue);
        else if (s.kind == reference::ParameterSpec::toggle)
            parameter = std::make_unique<juce::AudioParameterBool> (id, s.name, s.defaultValue > 0.5f);
        else
        {
            juce::StringArray choices;
            for (int i = 0; i < s.numChoices; ++i)
                choices.add (juce::String (i));
            parameter = std::make_unique<juce::AudioParameterChoice> (id, s.name, choices, (int) s.defaultValue);
        }
    }

    float rawFor (float normalised)
    {
        static_cast<juce::AudioProcessorParameter&> (*parameter).setValue (normalised);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    const reference::ParameterSpec& spec;
    std::unique_ptr<juce::RangedAudioParameter> parameter;
};

struct Layout
{
    int main, sidechain;
};

juce::AudioChannelSet channelSet (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (channels);
}

std::unique_ptr<juce::AudioPluginInstance> loadKelvane (Layout layout, double rate, juce::AudioPlayHead& head)
{
    juce::String error;
    auto instance = loadBuiltKelvane (rate, 4096, error);
    if (instance == nullptr)
        return {};

    auto buses = instance->getBusesLayout();
    buses.inputBuses.getReference (0) = buses.outputBuses.getReference (0) = channelSet (layout.main);
    buses.inputBuses.getReference (1) = channelSet (layout.sidechain);
    if (! instance->setBusesLayout (buses))
        return {};
    instance->setPlayHead (&head);
    return instance;
}

// How far the two engines may drift apart. The plug-in works in float where
// the reference works in double (the taps, cross-feed, saturation, wet sum,
// mix and the filter's arithmetic), so they part by float rounding: about
// 1e-7 of the level everywhere, scaled by the output gain, and in the filter
// by 1 / g (g = tan(pi fc / fs)), since its integrators add steps g times the
// signal to states of the signal's size: at 20 Hz and 192 kHz that is 3e-4
// of the level. Everything that decides anything (delay and loop lengths,
// read positions, smoothers, the detector, the lock echo's timing) is the
// same in both, bit for bit.
constexpr double absoluteTolerance = 2.0e-6;
constexpr double relativeTolerance = 2.0e-5;
constexpr double filterTolerance = 5.0e-7; // times the level, over g

// A settled bypass passes the input itself, so there the two must agree exactly.
constexpr double bypassTolerance = 0.0;

class RandomRun
{
public:
    explicit RandomRun (uint32_t seed) : seed (seed), random (seed) {}

    // Returns an empty string when every sample agreed, else what went wrong.
    std::string play (int minimumFrames)
    {
        static const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
        static const Layout layouts[] = { { 2, 0 }, { 2, 2 }, { 2, 1 }, { 1, 0 }, { 1, 1 }, { 1, 2 } };
        rate = rates[pick (5)];
        layout = layouts[pick (6)];
        head.position.bpm = uniform (40.0, 240.0);

        auto plugin = loadKelvane (layout, rate, head);
        if (plugin == nullptr)
            return "Kelvane.vst3 did not load";
        plugin->prepareToPlay (rate, 4096);
        model.prepare (rate);

        for (const auto& spec : reference::parameterTable())
            shadows.push_back (std::make_unique<ShadowParameter> (spec));
        for (auto* p : plugin->getParameters())
            for (auto& shadow : shadows)
                if (p->getName (64) == shadow->spec.name)
                    hosted[shadow.get()] = p;
        if (hosted.size() != shadows.size())
            return "the plug-in's parameters are not the table's";

        for (auto& shadow : shadows)
            if (chance (0.5))
                setParameter (*shadow, randomNormalised (*shadow));
        setParameter (parameterNamed ("Lock"), 0.0f);

        const auto width = layout.main + layout.sidechain;
        juce::AudioBuffer<float> buffer (width, 4096), expected (width, 4096);
        juce::MidiBuffer midi;
        bool prepared = false;

        for (frame = 0; frame < minimumFrames;)
        {
            if (! prepared && frame > minimumFrames / 2 && chance (0.3))
            {
                rate = rates[pick (5)];
                plugin->releaseResources();
                plugin->prepareToPlay (rate, 4096);
                model.prepare (rate);
                prepared = true;
            }
            automate();

            blockSize = nextBlockSize();
            buffer.setSize (width, blockSize, false, false, true);
            fillInput (buffer);
            expected.makeCopyOf (buffer, true);

            plugin->processBlock (buffer, midi);

            std::vector<float*> main, side;
            for (int c = 0; c < layout.main; ++c)
                main.push_back (expected.getWritePointer (c));
            for (int c = 0; c < layout.sidechain; ++c)
                side.push_back (expected.getWritePointer (layout.main + c));
            model.process (main.data(), layout.main, side.data(), layout.sidechain, blockSize, head.position);

            if (auto failure = compare (buffer, expected); ! failure.empty())
                return failure;
            frame += blockSize;
        }
        plugin->releaseResources();
        return {};
    }

    uint32_t seed;
    int frame = 0;

private:
    int pick (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }
    double uniform (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); }
    bool chance (double p) { return uniform (0.0, 1.0) < p; }

    ShadowParameter& parameterNamed (const char* name)
    {
        for (auto& shadow : shadows)
            if (juce::String (shadow->spec.name) == name)
                return *shadow;
        throw std::logic_error (name);
    }

    float randomNormalised (const ShadowParameter& shadow)
    {
        if (chance (0.1))
            return chance (0.5) ? 0.0f : 1.0f;
        return (float) uniform (0.0, 1.0);
    }

    void setParameter (ShadowParameter& shadow, float normalised)
    {
        hosted[&shadow]->setValue (normalised);
        model.set (shadow.spec.id, shadow.rawFor (normalised));
    }

    // Between blocks: new parameter values, the lock engaged or released, a
    // new or wandering tempo, a transport that starts and stops.
    void automate()
    {
        if (chance (0.12))
        {
            const auto count = 1 + pick (3);
            for (int i = 0; i < count; ++i)
            {
                auto& shadow = *shadows[(size_t) pick ((int) shadows.size())];
                if (juce::String (shadow.spec.id) == "lock")
                    continue;
                const bool hostile = shadow.spec.kind == reference::ParameterSpec::floating && chance (0.05);
                setParameter (shadow, hostile ? std::numeric_limits<float>::quiet_NaN() : randomNormalised (shadow));
            }
        }
        if (chance (0.03))
        {
            auto& lock = parameterNamed ("Lock");
            setParameter (lock, model.raw ("lock") > 0.5f ? 0.0f : 1.0f);
        }
        if (chance (0.05))
            head.position.bpm = chance (0.1) ? std::optional<double> {} : std::optional<double> { uniform (20.0, 300.0) };
        else if (head.position.bpm.has_value() && chance (0.2))
            head.position.bpm = *head.position.bpm * (1.0 + (chance (0.5) ? 1.0e-7 : -1.0e-7));
        if (chance (0.02))
            head.position.playing = ! head.position.playing;
    }

    int nextBlockSize()
    {
        switch (pick (6))
        {
            case 0: return 1 + pick (8);
            case 1: return 4096;
            default: return std::max (1, (int) std::exp2 (uniform (0.0, 12.0)));
        }
    }

    // Stretches of noise, tones, clicks and silence, now and then a sample that is not a number.
    void fillInput (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto& source = sources[(size_t) std::min (c, 3)];
            for (int t = 0; t < buffer.getNumSamples(); ++t)
            {
                if (source.remaining-- <= 0)
                {
                    source.kind = pick (4);
                    source.level = (float) uniform (0.0, 1.0);
                    source.phaseStep = uniform (20.0, 12000.0) * 2.0 * juce::MathConstants<double>::pi / rate;
                    source.remaining = (int) uniform (0.0, rate * 0.3);
                }
                float x = 0.0f;
                switch (source.kind)
                {
                    case 0: x = (float) uniform (-1.0, 1.0) * source.level; break;
                    case 1: x = (float) std::sin (source.phase += source.phaseStep) * source.level; break;
                    case 2: x = chance (0.001) ? source.level : 0.0f; break;
                    default: break;
                }
                if (chance (0.00002))
                    x = chance (0.5) ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
                buffer.setSample (c, t, x);
            }
        }
    }

    std::string compare (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        for (int t = 0; t < blockSize; ++t)
        {
            // The bypass crossfade takes 50 ms, the input gain's way to unity 20 ms.
            bypassedFrames = model.raw ("bypass") > 0.5f ? bypassedFrames + 1 : 0;
            const bool settledBypass = bypassedFrames > (int) (rate * 0.05) + 1;
            for (int c = 0; c < layout.main; ++c)
            {
                const double a = actual.getSample (c, t), e = expected.getSample (c, t);
                level = std::max (level * 0.99999, std::abs (e));
                const auto tolerance = settledBypass ? bypassTolerance
                                                     : absoluteTolerance
                                                           + (relativeTolerance + filterTolerance / model.smallestFilterG) * level;
                if (! std::isfinite (a) || std::abs (a - e) > tolerance)
                    return describe (c, t, a, e, tolerance);
            }
        }
        return {};
    }

    std::string describe (int channel, int t, double actual, double expected, double tolerance) const
    {
        std::ostringstream s;
        s.precision (9);
        s << "seed " << seed << ": frame " << frame + t << " (block of " << blockSize << " from " << frame << "), channel "
          << channel << ": plug-in " << actual << ", reference " << expected << ", apart by " << std::abs (actual - expected)
          << " > " << tolerance << "\n  " << rate << " Hz, " << layout.main << " main and " << layout.sidechain
          << " sidechain channels, tempo " << (head.position.bpm ? std::to_string (*head.position.bpm) : "none") << "\n  ";
        for (const auto& shadow : shadows)
            s << shadow->spec.id << " " << model.raw (shadow->spec.id) << ", ";
        return s.str();
    }

    struct Source
    {
        int kind = 3, remaining = 0;
        float level = 0.0f;
        double phase = 0.0, phaseStep = 0.0;
    };

    std::mt19937 random;
    double rate = 48000.0;
    Layout layout {};
    ScriptedPlayHead head;
    reference::Engine model;
    std::vector<std::unique_ptr<ShadowParameter>> shadows;
    std::map<ShadowParameter*, juce::AudioProcessorParameter*> hosted;
    Source sources[4];
    int blockSize = 0;
    int bypassedFrames = 0;
    double level = 0.0;
};

int environmentNumber (const char* name, int fallback)
{
    const auto* text = std::getenv (name);
    return text != nullptr ? std::atoi (text) : fallback;
}
} // namespace

TEST (ReferenceEngine, TheHostedPlugInPlaysWhatTheReferencePlays)
{
    const auto minutes = environmentNumber ("KELVANE_REFERENCE_MINUTES", 0);
    const auto only = environmentNumber ("KELVANE_REFERENCE_SEED", -1);

    std::vector<uint32_t> seeds;
    if (only >= 0)
        seeds = { (uint32_t) only };
    else if (minutes == 0)
        seeds = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (minutes);
    int played = 0;
    for (uint32_t next = 1000;; ++next)
    {
        const bool timed = seeds.empty();
        if (timed && std::chrono::steady_clock::now() > deadline)
            break;
        if (! timed && (size_t) played == seeds.size())
            break;

        RandomRun run (timed ? next : seeds[(size_t) played]);
        // A replayed seed plays as long as a timed one, so it meets a failure
        // from either mode at the same frame.
        const auto failure = run.play (timed || only >= 0 ? 400000 : 60000);
        ++played;
        ASSERT_TRUE (failure.empty()) << failure;
    }
    std::cout << "[ reference ] " << played << " seeds" << (minutes > 0 ? " (timed)" : "") << std::endl;
}
