// The built Kelvane.vst3 under a hostile host: random block sizes and sample
// rates, re-preparation mid-stream, random and extreme parameter values, the
// lock and bypass toggled, every layout, and state restored from the message
// thread while the audio thread processes.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <time.h>


namespace
{
// The largest block given to prepareToPlay and the buffer's capacity. randomBlockSize can return
// exactly this size.
constexpr int maxBlock = 8192;

// Loads the built plugin at 48 kHz. The error text is dropped; a failed load gives nullptr, which
// the test asserts against.
std::unique_ptr<juce::AudioPluginInstance> loadKelvane()
{
    juce::String error;
    return loadBuiltKelvane (48000.0, maxBlock, error);
}

// Linear search on names cut to 64 characters. Without a match it returns nullptr, and
// changeSomeParameters then skips that toggle.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

// CPU time used by the calling thread only, in nanoseconds, from the POSIX thread CPU-time clock.
double threadNanoseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1e9 + (double) now.tv_nsec;
}

struct AudioThreadReport
{
    bool allFinite = true;
    int blocks = 0;
    // Filled only from blocks of 256 samples or more, so the fixed cost of tiny calls does not
    // distort the cost per sample.
    std::vector<double> nanosecondsPerSample; // blocks of 256 samples or more
};

class AudioThread
{
public:
    // A fixed seed makes each run's sequence of sizes, rates and values repeatable.
    AudioThread (juce::AudioPluginInstance& pluginIn, int seed) : plugin (pluginIn), random (seed) {}

    AudioThreadReport run (int numBlocks)
    {
        AudioThreadReport report;
        prepareAtRandomRate();
        // One buffer serves as both input and output, so it gets the larger of the two channel
        // counts.
        const auto channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, maxBlock);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            // About one block in 40 re-prepares at a new rate in the middle of the stream.
            if (random.nextInt (40) == 0)
                prepareAtRandomRate();
            changeSomeParameters();

            const auto size = randomBlockSize();
            // Resizes without keeping contents and without reallocating, since the capacity was
            // allocated for maxBlock. The size can be 0.
            buffer.setSize (channels, size, false, false, true);
            fillInput (buffer);

            // Thread CPU time, so that being preempted on a busy machine does not count as slowness.
            const auto start = threadNanoseconds();
            plugin.processBlock (buffer, midi);
            const auto elapsed = threadNanoseconds() - start;
            if (size >= 256)
                report.nanosecondsPerSample.push_back (elapsed / size);

            // Only output channels are checked. A single NaN or infinity anywhere clears allFinite
            // for the whole run.
            for (int c = 0; c < plugin.getTotalNumOutputChannels(); ++c)
                for (int i = 0; i < size; ++i)
                    report.allFinite &= std::isfinite (buffer.getSample (c, i));
            ++report.blocks;
        }

        plugin.releaseResources();
        return report;
    }

private:
    // Releases before every prepare. The nine rates run from 8 kHz to 384 kHz.
    void prepareAtRandomRate()
    {
        const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
        plugin.releaseResources();
        plugin.prepareToPlay (rates[random.nextInt ((int) std::size (rates))], maxBlock);
    }

    int randomBlockSize()
    {
        // One in six blocks is empty, one in six has 1 to 16 samples, one in six has exactly
        // maxBlock, and the other half is uniform over 0 to maxBlock.
        switch (random.nextInt (6))
        {
            case 0: return 0;
            case 1: return 1 + random.nextInt (16);
            case 2: return maxBlock;
            default: return random.nextInt (maxBlock + 1);
        }
    }

    void changeSomeParameters()
    {
        const auto& parameters = plugin.getParameters();
        // Zero to three writes per block to random parameters, each picking 0, 1 or a random
        // normalised value with equal chance.
        for (int i = random.nextInt (4); --i >= 0;)
        {
            auto* p = parameters[random.nextInt (parameters.size())];
            const float extremes[] = { 0.0f, 1.0f, random.nextFloat() };
            p->setValueNotifyingHost (extremes[random.nextInt (3)]);
        }

        // Each of Lock and Bypass flips with a 1 in 25 chance per block, reading a value above 0.5
        // as on.
        for (const auto* name : { "Lock", "Bypass" })
            if (random.nextInt (25) == 0)
                if (auto* p = parameterNamed (plugin, name))
                    p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.0f : 1.0f);
    }

    void fillInput (juce::AudioBuffer<float>& buffer)
    {
        // One kind per block. Kind 0 is noise eight times louder than usual, 1 scatters NaNs at
        // about 1 in 500 samples, 2 scatters negative infinities at the same rate, 3 scales
        // everything by 1e-40 into the subnormal range, and kinds 4 to 7 are plain noise between
        // -1 and 1.
        const auto kind = random.nextInt (8);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                auto x = (random.nextFloat() * 2.0f - 1.0f) * (kind == 0 ? 8.0f : 1.0f);
                if (kind == 1 && random.nextInt (500) == 0)
                    x = std::numeric_limits<float>::quiet_NaN();
                if (kind == 2 && random.nextInt (500) == 0)
                    x = -std::numeric_limits<float>::infinity();
                if (kind == 3)
                    x *= 1e-40f;
                buffer.setSample (c, i, x);
            }
    }

    juce::AudioPluginInstance& plugin;
    juce::Random random;
};

bool setLayout (juce::AudioPluginInstance& plugin, int mainChannels, int sidechainChannels)
{
    // Zero channels disables the bus; any other count gets the canonical set for that count.
    const auto set = [] (int channels)
    { return channels == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (channels); };
    auto layout = plugin.getBusesLayout();
    // The main input and output always share one channel set, and bus 1 is the side-chain input.
    // The function returns whether the plugin accepted the layout.
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = set (mainChannels);
    layout.inputBuses.getReference (1) = set (sidechainChannels);
    return plugin.setBusesLayout (layout);
}
} // namespace

TEST (Torture, HostedModuleSurvivesAHostileHost)
{
    auto plugin = loadKelvane();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock savedState;
    // Captured once before any layout change, then restored again and again while audio runs.
    plugin->getStateInformation (savedState);

    std::vector<double> perSample;
    struct Layout
    {
        int main, sidechain;
    };
    // Each layout's audio thread gets the next seed, 1 to 5.
    int seed = 1;
    for (const auto layout : { Layout { 2, 0 }, Layout { 2, 2 }, Layout { 1, 0 }, Layout { 1, 1 }, Layout { 2, 1 } })
    {
        SCOPED_TRACE (testing::Message() << layout.main << " main, " << layout.sidechain << " sidechain channels");
        ASSERT_TRUE (setLayout (*plugin, layout.main, layout.sidechain));

        AudioThreadReport report;
        std::atomic<bool> done { false };
        // The thread writes `report` before setting `done`. join() below keeps the read of
        // `report` from overlapping with the write.
        std::thread audio ([&] {
            report = AudioThread (*plugin, seed++).run (300);
            done = true;
        });

        // The message thread restores saved state while the audio thread runs.
        int restores = 0;
        // restores counts the loop passes, and the check below needs at least one.
        while (! done)
        {
            plugin->setStateInformation (savedState.getData(), (int) savedState.getSize());
            ++restores;
            // Hosting takes the message-manager lock when the audio thread re-prepares, so keep the loop running.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
        audio.join();

        EXPECT_TRUE (report.allFinite);
        EXPECT_EQ (report.blocks, 300);
        EXPECT_GT (restores, 0);
        perSample.insert (perSample.end(), report.nanosecondsPerSample.begin(), report.nanosecondsPerSample.end());
    }

    ASSERT_FALSE (perSample.empty());
    std::sort (perSample.begin(), perSample.end());
    // The median is the element at size / 2 and the 99th percentile the element at size * 99 /
    // 100. With 1000 entries, these are indices 500 and 990.
    const auto median = perSample[perSample.size() / 2];
    const auto worstRatio = perSample.back() / median;
    const auto percentile99Ratio = perSample[perSample.size() * 99 / 100] / median;
    // Stored as a property of the test in Google Test's result output.
    RecordProperty ("worstBlockToMedianRatio", juce::String (worstRatio, 2).toStdString());
    std::cout << "block cost per sample against the median (" << median << " ns/sample, " << perSample.size()
              << " blocks of 256 samples or more): worst " << worstRatio << ", 99th percentile " << percentile99Ratio << "\n";

    // A pathological path (denormal arithmetic, a runaway loop) slows every block that takes it; a
    // single slow block on a shared virtual machine is the machine, so the bound is on the 99th percentile.
    EXPECT_LT (percentile99Ratio, 20.0);
}
