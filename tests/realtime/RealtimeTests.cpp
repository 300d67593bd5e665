// processBlock must never allocate or lock: every path of the engine is driven
// here with the allocation functions and mutexes counted on the audio thread.

#include "AllocationCounter.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

namespace ids = kelvane::ids;

namespace
{
// The changes are pairs of a parameter id and a value in that parameter's own units. The
// description appears in assertion messages.
struct Step
{
    const char* description;
    std::vector<std::pair<const char*, float>> changes;
};

// Each step changes some parameters between blocks, then runs blocks of every size.
const Step steps[] = {
    { "defaults", {} },
    { "free time, ping-pong, width", { { ids::sync, 0 }, { ids::delayMs, 120 }, { ids::pingPong, 1 }, { ids::width, 1.7f } } },
    { "lock edge", { { ids::lock, 1 } } },
    { "late ping-pong echo", { { ids::pingPong, 0 } } },
    { "ping-pong after capture", { { ids::pingPong, 1 } } },
    { "jitter echo, ring, saturation", { { ids::lockJitter, 1 }, { ids::lockRing, 440 }, { ids::lockSat, 0.8f } } },
    { "loop length glide", { { ids::lockTimeOffset, -20 }, { ids::delayMs, 2000 } } },
    { "sidechain ducking", { { ids::scSource, 1 }, { ids::scDuck, 1 } } },
    { "input ducking", { { ids::scSource, 0 } } },
    { "low-pass with envelope", { { ids::filterType, 1 }, { ids::filterHz, 900 }, { ids::filterEnv, 3 }, { ids::filterRes, 0.9f } } },
    { "notch with negative envelope", { { ids::filterType, 2 }, { ids::filterEnv, -4 } } },
    { "gains and mute", { { ids::inGain, 9 }, { ids::outGain, -6 }, { ids::srcMute, 1 } } },
    { "bypass", { { ids::bypass, 1 } } },
    { "lock release", { { ids::bypass, 0 }, { ids::lock, 0 }, { ids::srcMute, 0 } } },
    { "tempo sync", { { ids::sync, 1 }, { ids::division, 10 } } },
};

// The id must name a parameter in presetState, because the result is used without a check.
// convertTo0to1 maps the plain value into the normalised range that setValueNotifyingHost expects.
void set (DelayProcessor& p, const char* id, float value)
{
    auto* parameter = p.presetState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Nothing is reset between steps, so the changes build up: "lock release", for example, turns off
// the bypass that the step before it turned on. The processor is prepared for at most 4096
// samples, and that is the largest block sent to it.
void runAllSteps (DelayProcessor& processor, int mainChannels, int sidechainChannels)
{
    auto layout = processor.getBusesLayout();
    // The lambda maps 0 channels to a disabled bus. It shadows the free function set, which is why
    // the loop below calls ::set.
    const auto set = [] (int channels)
    { return channels == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (channels); };
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = set (mainChannels);
    layout.inputBuses.getReference (1) = set (sidechainChannels);
    // ASSERT_TRUE returns from runAllSteps if the processor refuses the layout, so no blocks are
    // run with a wrong layout.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.setRateAndBufferSizeDetails (44100.0, 4096);
    processor.prepareToPlay (44100.0, 4096);

    // The block sizes include an empty block, a single sample, odd sizes and the full prepared
    // maximum.
    const int blockSizes[] = { 0, 1, 37, 511, 4096 };
    // The buffer holds the main channels followed by the sidechain channels; the 2 + 2 layout
    // gives 4 channels.
    juce::AudioBuffer<float> buffer (mainChannels + sidechainChannels, 4096);
    juce::MidiBuffer midi;
    juce::Random random (3);

    for (const auto& step : steps)
    {
        for (const auto& [id, value] : step.changes)
            ::set (processor, id, value);

        // Each step is repeated 12 times, so the state a change starts is processed over many
        // blocks of every size.
        for (int repeat = 0; repeat < 12; ++repeat)
        {
            for (const auto size : blockSizes)
            {
                // The arguments are keepExistingContent false, clearExtraSpace false and
                // avoidReallocating true. Sizes never exceed the 4096 samples allocated at
                // construction, and the resize happens before the watch starts in any case.
                buffer.setSize (buffer.getNumChannels(), size, false, false, true);
                // The buffer is filled with noise in [-0.5, 0.5). Seed 3 gives the same sequence
                // on every run.
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);

                // Only processBlock runs under the watch; filling the buffer and setting
                // parameters are outside it.
                const ScopedRealtimeWatch watch;
                processor.processBlock (buffer, midi);
                const auto counts = watch.counted();
                ASSERT_EQ (counts.allocations, 0) << step.description << ", block of " << size;
                ASSERT_EQ (counts.frees, 0) << step.description << ", block of " << size;
                ASSERT_EQ (counts.locks, 0) << step.description << ", block of " << size;
            }
        }
    }
}
} // namespace

// The test checks the counter itself. It passes only if operator new, operator delete and
// std::mutex reach the replaced malloc, free and pthread_mutex_lock.
TEST (RealtimeSafety, TheWatchSeesAllocationsAndLocks)
{
    const ScopedRealtimeWatch watch;
    // A direct call to the allocation function, which the compiler may not elide.
    void* volatile block = ::operator new (64);
    ::operator delete (block);
    std::mutex m;
    m.lock();
    m.unlock();
    EXPECT_GE (watch.counted().allocations, 1);
    EXPECT_GE (watch.counted().frees, 1);
    EXPECT_GE (watch.counted().locks, 1);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesOrLocks)
{
    struct Layout
    {
        int main, sidechain;
    };
    // The layouts cover mono and stereo main buses, each with no sidechain, a mono sidechain or a
    // stereo sidechain. Each layout gets a new processor, so no state carries over from one layout
    // to the next.
    for (const auto layout : { Layout { 2, 0 }, Layout { 2, 2 }, Layout { 2, 1 }, Layout { 1, 0 }, Layout { 1, 2 } })
    {
        // SCOPED_TRACE adds the layout to every failure reported inside runAllSteps.
        SCOPED_TRACE (testing::Message() << layout.main << " main, " << layout.sidechain << " sidechain channels");
        DelayProcessor processor;
        runAllSteps (processor, layout.main, layout.sidechain);
    }
}
