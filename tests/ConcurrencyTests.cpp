// One thread processes audio while the message thread does everything a user
// and a host do to the state at the same time. Built with ThreadSanitizer
// (scripts/sanitize.sh thread), this is the race check of the shared state.

#include "ProcessorHarness.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (Concurrency, AudioKeepsRunningWhileStateChangesOnTheMessageThread)
{
    // The temporary file's path serves as a folder holding the user and factory preset folders, so
    // presets saved during the test stay there.
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.getChildFile ("factory").createDirectory());
    ProcessorHarness h;
    auto& processor = *h.processor;
    processor.presetState.presetFolders = kelvane::PresetFolders (folder.getChildFile ("user"), folder.getChildFile ("factory"));

    std::atomic<bool> stop { false };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocks { 0 };
    // The audio thread runs fresh noise blocks until stop is set and checks every output sample;
    // the flags and the counter are atomics shared with the main thread.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        allFinite = false;
            ++blocks;
        }
    });

    juce::Random random (2);
    // Each round changes parameters, round-trips the state, saves and loads presets, undoes, and
    // opens and closes an editor while audio runs.
    for (int round = 0; round < 25; ++round)
    {
        h.set (kelvane::ids::feedback, random.nextFloat() * 0.95f);
        h.set (kelvane::ids::lock, (float) (round % 2));

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        ASSERT_TRUE (processor.savePreset ("Take").wasOk());
        const auto files = processor.getPresetFiles();
        ASSERT_FALSE (files.isEmpty());
        EXPECT_TRUE (processor.loadPresetFile (files.getLast()));
        processor.loadInitPreset();
        {
            // The undo runs while holding the preset state's lock.
            const juce::ScopedLock lock (processor.presetState.stateLock);
            processor.undoManager.undo();
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // A short dispatch loop lets the editor's queued messages run against the live audio
        // thread before it is destroyed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        editor.reset();

        (void) processor.presetState.getPresetName();
        (void) processor.readLatestSnapshot();
        (void) processor.outputPeak[0].exchange (0.0f);
    }

    // The audio thread is joined before the checks, so it has written its last results.
    stop = true;
    audio.join();
    EXPECT_TRUE (allFinite);
    // At least one block must have run, or the finiteness check would prove nothing.
    EXPECT_GT (blocks.load(), 0);
}
