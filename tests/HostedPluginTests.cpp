// The built Kelvane.vst3, loaded through VST3 hosting as a DAW loads it.

#include "processor/DelayProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Loads the built plugin bundle through the VST3 format, as a host would. If the bundle yields no
// plugin types, the constructor returns early and leaves `description` default and `instance`
// null. That is why every test asserts `instance` before using it.
struct HostedKelvane
{
    HostedKelvane()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, KELVANE_VST3_BUNDLE);
        if (types.isEmpty())
            return;

        // Only the first type found in the bundle is used. It is created at 48000 Hz with
        // 256-sample blocks. The error text is not checked; a failed creation just leaves
        // `instance` null.
        description = *types[0];
        juce::String error;
        instance = format.createInstanceFromDescription (description, 48000.0, 256, error);
    }

    // Does a linear search by parameter name, with names truncated to 64 characters, and returns
    // the first match or nullptr. It dereferences `instance`, so call it only after `instance` has
    // been checked as non-null.
    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }

    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST (HostedPlugin, IdentityBusesAndParameters)
{
    HostedKelvane hosted;
    ASSERT_NE (hosted.instance, nullptr);

    const auto& d = hosted.description;
    EXPECT_EQ (d.name, "Kelvane");
    EXPECT_EQ (d.manufacturerName, "Quendra Audio");
    EXPECT_EQ (d.version, "1.0.4");
    EXPECT_EQ (d.category, "Fx|Delay");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    auto& plugin = *hosted.instance;
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_EQ (plugin.getLatencySamples(), 0);
    // This is an ASSERT because `getBus (true, 1)` on the next line needs a second input bus to
    // exist.
    ASSERT_EQ (plugin.getBusCount (true), 2);
    EXPECT_EQ (plugin.getBus (true, 1)->getName(), "Sidechain");

    // The host sees the same parameters, in the same order, as the processor declares.
    DelayProcessor reference;
    const auto& expected = reference.getParameters();
    const auto& hostedParameters = plugin.getParameters();
    // This is an ASSERT so that the loop below never indexes past the shorter of the two parameter
    // lists.
    ASSERT_EQ (hostedParameters.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (hostedParameters[i]->getName (64), expected[i]->getName (64));
        EXPECT_NEAR (hostedParameters[i]->getDefaultValue(), expected[i]->getDefaultValue(), 1e-6f);
    }
    // The bypass parameter the host reports must be the very same object as the parameter named
    // "Bypass", not just an equal one.
    EXPECT_EQ (plugin.getBypassParameter(), hosted.parameterNamed ("Bypass"));
}

TEST (HostedPlugin, DelaysAnImpulseByTheSetTime)
{
    HostedKelvane hosted;
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;

    // Converts display text to a normalised value with the parameter's own parser, then sets it as
    // if from the host. A failed ASSERT_NE here returns from this lambda only, not from the test.
    const auto set = [&] (const char* name, const juce::String& text)
    {
        auto* p = hosted.parameterNamed (name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost (p->getValueForText (text));
    };
    set ("Tempo Sync", "Off");
    // At 48000 Hz this text must mean 10 ms, because the test expects the echo at sample 480 (10 x
    // 48).
    set ("Delay Time", "10");
    set ("Feedback", "0");
    set ("Mix", "1");

    plugin.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::vector<float> left;
    // Runs 8 blocks of 256 samples, 2048 in all. Each block is cleared first, so the only input is
    // the single impulse at left sample 0 of block 0.
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 0, 1.0f);
        plugin.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }
    plugin.releaseResources();

    // Finds the peak by absolute value, so a negative echo would also be found.
    const auto peak = std::max_element (left.begin(), left.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (peak - left.begin(), 480);
    // The peak must fall at 480 and not at 0. This means the dry impulse at sample 0 comes out
    // smaller than the delayed copy.
    EXPECT_GT (*peak, 0.9f);
}
