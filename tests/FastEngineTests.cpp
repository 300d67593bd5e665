// The engine's approximations of tan, tanh, sin, exp2 and log2 against the
// standard library, and the whole engine with them against the engine with
// the standard library's functions, which renders what the engine rendered
// before it had approximations.
//
// KELVANE_NULL_MINUTES=N plays fresh random sessions for N minutes instead of
// the fixed list; a failure names its seed, which KELVANE_NULL_SEED=S replays.

#include "ProcessorHarness.h"
#include "processor/FastMaths.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

namespace ids = kelvane::ids;

namespace
{
int environmentNumber (const char* name, int fallback)
{
    const auto* text = std::getenv (name);
    return text != nullptr ? std::atoi (text) : fallback;
}

// Every float in [from, to] when there are few enough, else a dense even spread.
template <typename Check>
void sweep (double from, double to, Check&& check)
{
    constexpr int points = 4000000;
    for (int i = 0; i <= points; ++i)
        check (from + (to - from) * i / points);
}

TEST (FastMaths, WithinTheirStatedErrorOverTheWholeInputRange)
{
    using Fast = kelvane::maths::Fast;
    struct Case
    {
        const char* name;
        double from, to, maxError;
        bool relative;
        std::function<double (double)> fast, exact;
    };
    // The ranges are those the engine can reach: phases up to a little past 2 pi,
    // tangents up to 0.49 of the sample rate, any tanh argument, the envelope's
    // exponent and the ratio of two cutoffs.
    const Case cases[] = {
        { "sin", -8.0, 8.0, Fast::sinError, false, [] (double x) { return Fast::sin (x); },
          [] (double x) { return std::sin (x); } },
        { "tan", 0.0, Fast::tanLimit, Fast::tanError, true, [] (double x) { return (double) Fast::tan ((float) x); },
          [] (double x) { return std::tan ((double) (float) x); } },
        { "tanh", -60.0, 60.0, Fast::tanhError, false, [] (double x) { return Fast::tanh (x); },
          [] (double x) { return std::tanh (x); } },
        { "tanh (float)", -30.0, 30.0, Fast::tanhFloatError, false,
          [] (double x) { return (double) Fast::tanh ((float) x); }, [] (double x) { return std::tanh ((double) (float) x); } },
        { "exp2", -126.0, 127.0, Fast::exp2Error, true, [] (double x) { return (double) Fast::exp2 ((float) x); },
          [] (double x) { return std::exp2 ((double) (float) x); } },
        { "log2", -126.0, 127.0, Fast::log2Error, true,
          [] (double e) { return (double) Fast::log2 ((float) std::exp2 (e)); },
          [] (double e) { return std::log2 ((double) (float) std::exp2 (e)); } },
    };

    for (const auto& c : cases)
    {
        double worst = 0.0, worstAt = 0.0;
        sweep (c.from, c.to,
               [&] (double x)
               {
                   const auto exact = c.exact (x);
                   auto error = std::abs (c.fast (x) - exact);
                   if (c.relative && error != 0.0)
                       error /= std::abs (exact);
                   if (! (error <= worst))
                   {
                       worst = error;
                       worstAt = x;
                   }
               });
        EXPECT_LE (worst, c.maxError) << c.name << " at " << worstAt;
    }

    // The edges that matter: exact zeros and unities, and no overflow where the
    // arguments run out.
    EXPECT_EQ (Fast::tanh (0.0), 0.0);
    EXPECT_EQ (Fast::tanh (1000.0), 1.0);
    EXPECT_EQ (Fast::tanh (-1000.0), -1.0);
    EXPECT_EQ (Fast::exp2 (0.0f), 1.0f);
    EXPECT_EQ (Fast::exp2 (1.0e-9f), 1.0f);
    EXPECT_EQ (Fast::log2 (1.0f), 0.0f);
    EXPECT_EQ (Fast::sin (0.0), 0.0);
}

//==============================================================================
// One random session of a host's life with the engine: settings, automation
// (the lock engaged and released, now and then a value that is not a number),
// tempo changes, block sizes and input of noise, tones, clicks and silence,
// played identically through every engine given.
class RandomSession
{
public:
    RandomSession (int seed, std::vector<ProcessorHarness*> engines) : random (seed), engines (std::move (engines))
    {
        for (auto* parameter : this->engines.front()->processor->getParameters())
            names.add (dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID);

        for (int i = 0; i < names.size(); ++i)
            if (names[i] != ids::lock && random.nextBool())
                set (i, randomValue());
        prepare();
    }

    // Calls check with every engine's output of each block.
    void play (int frames, const std::function<bool (int frame, const std::vector<juce::AudioBuffer<float>>&)>& check)
    {
        const auto& first = *engines.front();
        const auto width = first.channels + first.sidechainChannels;
        std::vector<juce::AudioBuffer<float>> blocks (engines.size(), juce::AudioBuffer<float> (width, 4096));
        juce::AudioBuffer<float> input (width, 4096);

        for (int frame = 0; frame < frames;)
        {
            if (random.nextFloat() < 0.0005f)
                prepare();
            automate();
            const auto size = blockSize();
            input.setSize (width, size, false, false, true);
            fillInput (input);
            for (size_t e = 0; e < engines.size(); ++e)
            {
                blocks[e].makeCopyOf (input, true);
                engines[e]->process (blocks[e]);
            }
            if (! check (frame, blocks))
                return;
            frame += size;
        }
    }

private:
    float randomValue()
    {
        const auto r = random.nextFloat();
        if (r < 0.05f)
            return 0.0f;
        if (r < 0.1f)
            return 1.0f;
        return random.nextFloat();
    }

    void set (int index, float normalised)
    {
        for (auto* e : engines)
            e->processor->getParameters()[index]->setValueNotifyingHost (normalised);
    }

    void setRaw (int index, float raw)
    {
        for (auto* e : engines)
            e->processor->presetState.getRawParameterValue (names[index])->store (raw);
    }

    void prepare()
    {
        static const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
        const auto rate = rates[random.nextInt (4)];
        for (auto* e : engines)
            e->prepare (rate);
    }

    void automate()
    {
        if (random.nextFloat() < 0.1f)
            for (int i = 0, count = 1 + random.nextInt (3); i < count; ++i)
            {
                const auto index = random.nextInt (names.size());
                if (names[index] == ids::lock)
                    continue;
                if (random.nextFloat() < 0.03f)
                    setRaw (index, std::numeric_limits<float>::quiet_NaN());
                else
                    set (index, randomValue());
            }
        if (random.nextFloat() < 0.01f)
        {
            const auto lock = names.indexOf (ids::lock);
            set (lock, engines.front()->get (ids::lock) > 0.5f ? 0.0f : 1.0f);
        }
        if (random.nextFloat() < 0.02f)
        {
            const auto bpm = 40.0 + 200.0 * random.nextDouble();
            for (auto* e : engines)
                e->playHead.bpm = bpm;
        }
    }

    int blockSize()
    {
        switch (random.nextInt (5))
        {
            case 0: return 1 + random.nextInt (8);
            case 1: return 4096;
            default: return 32 << random.nextInt (6);
        }
    }

    void fillInput (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto& source = sources[(size_t) c];
            for (int t = 0; t < buffer.getNumSamples(); ++t)
            {
                if (source.remaining-- <= 0)
                {
                    source.kind = random.nextInt (4);
                    source.level = random.nextFloat();
                    source.step = 0.001 + 0.5 * random.nextDouble();
                    source.remaining = random.nextInt (30000);
                }
                float x = 0.0f;
                switch (source.kind)
                {
                    case 0: x = (random.nextFloat() * 2.0f - 1.0f) * source.level; break;
                    case 1: x = (float) std::sin (source.phase += source.step) * source.level; break;
                    case 2: x = random.nextInt (1000) == 0 ? source.level : 0.0f; break;
                    default: break;
                }
                if (random.nextInt (100000) == 0)
                    x = std::numeric_limits<float>::quiet_NaN();
                buffer.setSample (c, t, x);
            }
        }
    }

    struct Source
    {
        int kind = 3, remaining = 0;
        float level = 0.0f;
        double phase = 0.0, step = 0.0;
    };

    juce::Random random;
    std::vector<ProcessorHarness*> engines;
    juce::StringArray names;
    Source sources[4];
};

struct Layout
{
    int channels, sidechainChannels;
};

std::unique_ptr<ProcessorHarness> engineFor (Layout layout, bool exactMaths)
{
    auto h = std::make_unique<ProcessorHarness> (48000.0, layout.channels, layout.sidechainChannels);
    h->processor->useExactMaths (exactMaths);
    return h;
}

// FNV-1a over the bits of every output sample.
void hashInto (uint64_t& hash, const juce::AudioBuffer<float>& block, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int t = 0; t < block.getNumSamples(); ++t)
        {
            uint32_t bits;
            const auto sample = block.getSample (c, t);
            std::memcpy (&bits, &sample, sizeof bits);
            for (int b = 0; b < 4; ++b)
                hash = (hash ^ ((bits >> (8 * b)) & 0xff)) * 0x100000001b3ull;
        }
}
} // namespace

// The output the engine gave before it had approximations, as hashes: its
// settled default path must still give it bit for bit, and with the standard
// library's functions so must everything else.
TEST (FastEngine, RendersWhatTheEngineRenderedBefore)
{
    struct Case
    {
        const char* description;
        Layout layout;
        bool exactMaths;
        int seed;
        uint64_t hash;
    };
    const Case cases[] = {
        { "defaults, stereo", { 2, 0 }, false, 0, 0x821100e0aa5569c9ull },
        { "defaults, mono", { 1, 0 }, false, 0, 0xbe1ca4c362285242ull },
        { "random session, stereo with sidechain", { 2, 2 }, true, 11, 0x9f1a6619b647ae51ull },
        { "random session, mono", { 1, 1 }, true, 12, 0x85d2c0a49ed615a0ull },
    };

    for (const auto& c : cases)
    {
        const auto engine = engineFor (c.layout, c.exactMaths);
        uint64_t hash = 0xcbf29ce484222325ull;
        if (c.seed == 0)
        {
            const auto input = ProcessorHarness::noise (c.layout.channels, 480000, 0.5f, 5);
            hashInto (hash, engine->run (input, 512), c.layout.channels);
        }
        else
        {
            RandomSession (c.seed, { engine.get() })
                .play (400000,
                       [&] (int, const std::vector<juce::AudioBuffer<float>>& out)
                       {
                           hashInto (hash, out[0], c.layout.channels);
                           return true;
                       });
        }
        EXPECT_EQ (hash, c.hash) << c.description;
    }
}

// The whole engine with its approximations stays within 1e-5 (-100 dBFS) of
// the engine with the standard library's functions, across long sessions with
// everything automated. Above full scale (the output gain and a resonant filter
// reach levels of ten and more) the bound is -100 dB of the level: a float there
// steps by 1e-6 itself. The level is the output's recent peak, not the sample's
// own magnitude: the two engines' filters differ where the library's float
// tangent is a step off the rounded one (in up to 4% of cutoffs; ours is the
// rounded one), and a resonant filter carries that step of its loud state
// through the quiet samples of a zero crossing as well.
TEST (FastEngine, NullsAgainstTheExactMaths)
{
    constexpr double tolerance = 1.0e-5;
    const auto minutes = environmentNumber ("KELVANE_NULL_MINUTES", 0);
    const auto only = environmentNumber ("KELVANE_NULL_SEED", -1);
    const Layout layouts[] = { { 2, 2 }, { 2, 0 }, { 1, 1 }, { 2, 1 } };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (minutes);

    int played = 0;
    for (int seed = only >= 0 ? only : 1;; ++seed)
    {
        if (minutes > 0 ? std::chrono::steady_clock::now() > deadline : (only >= 0 ? played == 1 : played == 8))
            break;

        const auto layout = layouts[seed % 4];
        const auto fast = engineFor (layout, false);
        const auto exact = engineFor (layout, true);
        std::string failure;
        double worst = 0.0, worstOfLevel = 0.0, level = 0.0;
        RandomSession (seed, { fast.get(), exact.get() })
            .play (minutes > 0 || only >= 0 ? 2000000 : 400000,
                   [&] (int frame, const std::vector<juce::AudioBuffer<float>>& out)
                   {
                       for (int t = 0; t < out[0].getNumSamples(); ++t)
                           for (int c = 0; c < layout.channels; ++c)
                           {
                               const auto exactSample = (double) out[1].getSample (c, t);
                               const auto apart = std::abs ((double) out[0].getSample (c, t) - exactSample);
                               worst = std::max (worst, apart);
                               level = std::max (level * 0.99999, std::abs (exactSample));
                               worstOfLevel = std::max (worstOfLevel, apart / std::max (1.0, level));
                               if (! (apart <= tolerance * std::max (1.0, level)))
                               {
                                   std::ostringstream s;
                                   s.precision (9);
                                   s << "seed " << seed << ", frame " << frame + t << ", channel " << c << ": "
                                     << out[0].getSample (c, t) << " against " << out[1].getSample (c, t) << ", apart by "
                                     << apart << " at a level of " << level;
                                   failure = s.str();
                                   return false;
                               }
                           }
                       return true;
                   });
        ++played;
        ASSERT_TRUE (failure.empty()) << failure;
        if (minutes > 0 || only >= 0)
            std::cout << "[ null ] seed " << seed << ": at most " << worst << " apart, " << worstOfLevel << " of the level"
                      << std::endl;
    }
    std::cout << "[ null ] " << played << " sessions" << std::endl;
}
