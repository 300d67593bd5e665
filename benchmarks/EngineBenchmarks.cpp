// Cost of the audio engine per stereo frame at 48 kHz in 512-frame blocks,
// against a bare feedback delay as the yardstick.

#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Both the processor runs and the bare delay use these, so their per-frame figures compare
// directly.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// nextFloat is in [0, 1), so samples lie in [-0.25, 0.25).
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

// Takes a plain value and converts it through the parameter's range; for example, 2000 for
// filterHz goes in as Hz. The id must exist.
void set (DelayProcessor& p, const char* id, float value)
{
    auto* parameter = p.presetState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// One channel makes the main bus mono in and out. everything adds a stereo input bus 1 and sets
// ten parameters by id before preparing.
void runProcessor (benchmark::State& state, int channels, bool everything)
{
    DelayProcessor processor;
    if (channels == 1)
    {
        auto layout = processor.getBusesLayout();
        // Input and output main buses are both set mono by one chained assignment, so the layout
        // stays symmetric.
        layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        processor.setBusesLayout (layout);
    }
    if (everything)
    {
        auto layout = processor.getBusesLayout();
        // Bus index 1 must already exist in the layout for getReference to be valid.
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
        namespace ids = kelvane::ids;
        set (processor, ids::lockRing, 220.0f);
        set (processor, ids::lockSat, 0.6f);
        set (processor, ids::lockJitter, 1.0f);
        set (processor, ids::scDuck, 0.8f);
        set (processor, ids::scSource, 1.0f);
        set (processor, ids::filterType, 1.0f);
        set (processor, ids::filterHz, 2000.0f);
        set (processor, ids::filterRes, 0.4f);
        set (processor, ids::filterEnv, 2.0f);
        set (processor, ids::pingPong, 1.0f);
    }

    // The rate and block size are set first so prepareToPlay sizes everything for 48 kHz and 512
    // frames.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Sized to the wider side. A stereo main input plus the stereo bus 1 gives 4 input channels,
    // which beats 2 outputs.
    juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    // A fixed seed, so every run feeds identical noise.
    juce::Random random (7);
    // 200 × 512 = 102400 frames, about 2.1 s at 48 kHz, fill the delay lines before the timed
    // loop.
    for (int i = 0; i < 200; ++i) // fill the lines before locking
    {
        fillNoise (buffer, random);
        processor.processBlock (buffer, midi);
    }
    if (everything)
        set (processor, kelvane::ids::lock, 1.0f);

    // One fixed noise block is copied in each iteration, because processBlock overwrites its
    // buffer; the copy cost also falls on the bare delay.
    juce::AudioBuffer<float> input (buffer.getNumChannels(), blockSize);
    fillNoise (input, random);
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        // Keeps the output observable so the processing cannot be optimised away.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Items are frames. The inverted rate counter is time per frame, reported as ns/frame.
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns/frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The yardstick: a stereo feedback delay with linear-interpolated reads and nothing else.
void bareFeedbackDelay (benchmark::State& state)
{
    // Four seconds of samples plus 2: 192002.
    const int length = (int) (sampleRate * 4.0) + 2;
    std::vector<float> lines[2] = { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    // 375 ms at 48 samples per ms is 18000, plus 0.37 so every read interpolates between two
    // samples.
    const float delay = 375.0f * 48.0f + 0.37f, feedback = 0.4f;
    int writePosition = 0;

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    juce::Random random (7);
    fillNoise (input, random);
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        float* x[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        for (int t = 0; t < blockSize; ++t)
        {
            // Wraps backwards: at writePosition 0 the read is at -18000.37 + 192002 = 174001.63.
            auto pos = (float) writePosition - delay;
            if (pos < 0.0f)
                pos += (float) length;
            const auto i0 = (int) pos;
            // The upper neighbour of the last slot wraps to slot 0.
            const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
            const auto frac = pos - (float) i0;
            for (int c = 0; c < 2; ++c)
            {
                const auto tap = lines[c][(size_t) i0] + (lines[c][(size_t) i1] - lines[c][(size_t) i0]) * frac;
                // Each line stores the input plus 0.4 times the delayed tap, so the echoes decay
                // by 0.4 per pass.
                lines[c][(size_t) writePosition] = x[c][t] + feedback * tap;
                // The output is an equal mix of dry and delayed signal.
                x[c][t] = 0.5f * (x[c][t] + tap);
            }
            // A circular write head; both channels share it.
            if (++writePosition == length)
                writePosition = 0;
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns/frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// All three go through the same setup and timing, so only the bus layout and parameters differ.
void defaultSettings (benchmark::State& state) { runProcessor (state, 2, false); }
void everythingActive (benchmark::State& state) { runProcessor (state, 2, true); }
void monoDefault (benchmark::State& state) { runProcessor (state, 1, false); }
} // namespace

// No unit is set, so these report in nanoseconds by default.
BENCHMARK (defaultSettings);
BENCHMARK (everythingActive);
BENCHMARK (monoDefault);
BENCHMARK (bareFeedbackDelay);
