// kelvane-host-load: what Kelvane costs a host while a song plays.
//   kelvane-host-load [--plugin PATH] [--seconds N] [--runs N]
// Loads the bundle (.vst3 or .lv2) through the framework's hosting as a DAW does, plays the demo's music
// in a loop on a real-time audio thread, and measures the CPU time of each
// thread (the host's message thread, which runs an open editor, and the
// threads the plug-in started) with the editor closed, open at 594 x 548 and
// at 1188 x 1097, with the lock off and on; also what opening the editor costs
// and how often the screen is updated. Needs a display (xvfb-run -a -s "-screen 0 1600x1200x24").

#include "EditorWindowCapture.h"
#include "HostedPlugin.h"
#include "ScreenUpdates.h"
#include "ThreadTimes.h"

#include "DemoSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <thread>

namespace juce
{
// The framework's wait for the next event of its message loop (declared by its plug-in client only).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A transport that plays at the demo's tempo from the first block on.
class PlayingTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto samples = position.load();
        const auto quarters = (double) samples / sampleRate * demo::tempoBpm / 60.0;
        info.setBpm (demo::tempoBpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / sampleRate);
        info.setPpqPosition (quarters);
        info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0);
        info.setIsPlaying (true);
        return info;
    }

    std::atomic<juce::int64> position { 0 };
};

// The demo's music, looped, one block per block period, on a thread of real-time priority when the system allows it.
class AudioPlayer
{
public:
    explicit AudioPlayer (juce::AudioPluginInstance& pluginIn)
        : plugin (pluginIn), music (demo::makeDemoSignal (sampleRate))
    {
        music.setSize (music.getNumChannels(), (int) (demo::musicSeconds * sampleRate), true);
        plugin.setPlayHead (&transport);
        plugin.prepareToPlay (sampleRate, blockSize);
        worker = std::thread ([this] { run(); });
    }

    ~AudioPlayer()
    {
        stopping = true;
        worker.join();
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
    }

    int threadId() const { return tid.load(); }

private:
    void run()
    {
        tid = hostload::currentThreadId();
        pthread_setname_np (pthread_self(), "host-audio");
        sched_param realTime { sched_get_priority_min (SCHED_FIFO) + 10 };
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &realTime);

        // Room for every input too: the LV2 bundle's sidechain inputs are required ports, left silent here.
        juce::AudioBuffer<float> block (std::max ({ 2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels() }),
                                        blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
        auto deadline = std::chrono::steady_clock::now();
        int readPosition = 0;
        while (! stopping)
        {
            block.clear();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, music.getSample (c % music.getNumChannels(), (readPosition + i) % music.getNumSamples()));
            readPosition = (readPosition + blockSize) % music.getNumSamples();
            plugin.processBlock (block, midi);
            transport.position += blockSize;

            deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> music;
    PlayingTransport transport;
    std::atomic<bool> stopping { false };
    std::atomic<int> tid { 0 };
    std::thread worker;
};

// Per cent of one core, over a window of the given length.
struct Load
{
    double messageThread = 0.0, pluginThreads = 0.0, pluginMessageThread = 0.0, hostLessAudio = 0.0, audio = 0.0,
           updatesPerSecond = 0.0;
    std::map<std::string, double> byThreadName;
};

// Runs the host's message loop for the given time, waiting for events as a DAW's loop does: the
// framework's runDispatchLoopUntil sleeps 1 ms between looks at its queue, which would be charged
// to the host. A timer at the end wakes the wait.
void runHostLoop (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    juce::Timer::callAfterDelay ((int) std::ceil (seconds * 1000.0), [] {});
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// The ids of the threads running now.
std::set<int> runningThreads()
{
    std::set<int> ids;
    for (const auto& [id, time] : hostload::readThreadTimes())
        ids.insert (id);
    return ids;
}

class Measurer
{
public:
    // `hostThreadsIn`: the threads running before the plug-in was loaded; with the audio and
    // measuring threads, everything else the plug-in started.
    Measurer (const AudioPlayer& playerIn, const hostload::ScreenUpdates& screenIn, std::set<int> hostThreadsIn)
        : player (playerIn), screen (screenIn), hostThreads (std::move (hostThreadsIn))
    {
        hostThreads.insert ({ player.threadId(), screen.threadId() });
    }

    // Call while no editor is open and no knob renderer runs: the plug-in's threads without a name
    // of their own (named like the process) are then the framework's plug-in message thread, which
    // serves the plug-in while no editor ties it to the host's run loop. The framework starts a
    // new one each time an editor closes.
    void findPluginMessageThread()
    {
        const auto threads = hostload::readThreadTimes();
        pluginMessageThreads.clear();
        for (const auto& [id, time] : threads)
            if (hostThreads.count (id) == 0 && time.name == threads.at (mainThread).name)
                pluginMessageThreads.insert (id);
    }

    // Runs the message loop for the given time and reports what each part of the process spent.
    Load measure (double seconds)
    {
        const auto before = hostload::readThreadTimes();
        const double processBefore = hostload::readProcessSeconds();
        const auto updatesBefore = screen.count();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        runHostLoop (seconds);
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        const auto spent = hostload::spentBetween (before, hostload::readThreadTimes());

        // The whole process, less the audio and the measuring threads: threads that ended
        // in the window (background renderers) count too.
        Load load;
        load.hostLessAudio = 100.0 * (hostload::readProcessSeconds() - processBefore) / elapsed;
        for (const auto& [id, time] : spent)
        {
            const double share = 100.0 * time.seconds / elapsed;
            if (id == screen.threadId())
            {
                load.hostLessAudio -= share;
                continue;
            }
            if (id == player.threadId())
            {
                load.audio += share;
                load.hostLessAudio -= share;
            }
            if (id == mainThread)
                load.messageThread += share;
            const bool ofPlugin = hostThreads.count (id) == 0;
            const bool pluginMessageThread = pluginMessageThreads.count (id) > 0;
            if (ofPlugin)
                load.pluginThreads += share;
            if (pluginMessageThread)
                load.pluginMessageThread += share;
            load.byThreadName[id == mainThread      ? "host message thread"
                              : pluginMessageThread ? "plug-in message thread"
                                                    : time.name + (ofPlugin ? " (plug-in)" : " (host)")] += share;
        }
        load.updatesPerSecond = (double) (screen.count() - updatesBefore) / elapsed;
        return load;
    }

private:
    const AudioPlayer& player;
    const hostload::ScreenUpdates& screen;
    std::set<int> hostThreads, pluginMessageThreads;
    const int mainThread = hostload::currentThreadId();
};

struct Options
{
    juce::File bundle = HostedPlugin::defaultBundle();
    double seconds = 20.0;
    int runs = 3;
};

Options parseOptions (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--plugin" && hasValue)
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (args[i] == "--seconds" && hasValue)
            options.seconds = parseNumber (args[++i], "--seconds");
        else if (args[i] == "--runs" && hasValue)
            options.runs = (int) parseNumber (args[++i], "--runs");
        else
            throw UsageError ("usage: kelvane-host-load [--plugin PATH] [--seconds N] [--runs N]");
    }
    if (options.seconds < 1.0 || options.runs < 1)
        throw UsageError ("--seconds must be at least 1 and --runs at least 1");
    return options;
}

const char* const caseNames[] { "editor closed", "editor open at 594 x 548", "  same, lock on", "editor open at 1188 x 1097",
                                "  same, lock on" };
constexpr int caseCount = 5;

struct Run
{
    Load cases[caseCount];
    double openingCpuSeconds = 0.0;
};

void setLock (HostedPlugin& plugin, bool on)
{
    for (const auto& change : plugin.resolve ({ { "lock", on ? "on" : "off" } }))
        change.parameter->setValueNotifyingHost (change.normalised);
}

Run measureOnce (HostedPlugin& plugin, Measurer& measurer, double seconds)
{
    constexpr double openingSeconds = 6.0;
    Run run;
    measurer.findPluginMessageThread();
    run.cases[0] = measurer.measure (seconds);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance().createEditorIfNeeded());
    if (editor == nullptr)
        throw RenderError ("the plug-in did not create an editor");
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    const auto opening = measurer.measure (openingSeconds);

    run.cases[1] = measurer.measure (seconds);
    run.openingCpuSeconds = (opening.hostLessAudio - run.cases[0].hostLessAudio) * openingSeconds / 100.0;
    setLock (plugin, true);
    measurer.measure (1.0);
    run.cases[2] = measurer.measure (seconds);
    setLock (plugin, false);

    editor->setSize (1188, 1097);
    measurer.measure (3.0);
    run.cases[3] = measurer.measure (seconds);
    setLock (plugin, true);
    measurer.measure (1.0);
    run.cases[4] = measurer.measure (seconds);
    setLock (plugin, false);

    editor.reset();
    measurer.measure (1.0);
    return run;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void report (const std::vector<Run>& runs, double seconds)
{
    const auto medianOf = [&runs] (auto&& field)
    {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back (field (run));
        return median (values);
    };

    std::printf ("Kelvane in a host, demo music at %.0f BPM, %.0f s windows, medians of %d runs; %% of one core\n",
                 demo::tempoBpm, seconds, (int) runs.size());
    std::printf ("%-28s %10s %10s %12s %12s %8s %10s\n", "case", "message", "plug-in", "plug-in msg", "host less", "audio", "updates/s");
    std::printf ("%-28s %10s %10s %12s %12s %8s %10s\n", "", "thread", "threads", "thread", "audio", "", "");
    for (int c = 0; c < caseCount; ++c)
        std::printf ("%-28s %10.2f %10.2f %12.2f %12.2f %8.2f %10.1f\n", caseNames[c],
                     medianOf ([c] (const Run& r) { return r.cases[c].messageThread; }),
                     medianOf ([c] (const Run& r) { return r.cases[c].pluginThreads; }),
                     medianOf ([c] (const Run& r) { return r.cases[c].pluginMessageThread; }),
                     medianOf ([c] (const Run& r) { return r.cases[c].hostLessAudio; }),
                     medianOf ([c] (const Run& r) { return r.cases[c].audio; }),
                     medianOf ([c] (const Run& r) { return r.cases[c].updatesPerSecond; }));
    std::printf ("busiest threads with the editor closed (last run):");
    std::vector<std::pair<double, std::string>> busiest;
    for (const auto& [name, share] : runs.back().cases[0].byThreadName)
        busiest.emplace_back (share, name);
    std::sort (busiest.rbegin(), busiest.rend());
    for (size_t i = 0; i < std::min<size_t> (4, busiest.size()); ++i)
        std::printf ("%s %s %.2f", i == 0 ? "" : ",", busiest[i].second.c_str(), busiest[i].first);
    std::printf ("\n");
    // Only the first editor of the process renders the knob frames.
    std::vector<double> later;
    for (size_t i = 1; i < runs.size(); ++i)
        later.push_back (runs[i].openingCpuSeconds);
    std::printf ("opening the editor while playing, CPU-seconds above the closed editor's load over its first 6 s:"
                 " first in the process %.2f", runs.front().openingCpuSeconds);
    if (! later.empty())
        std::printf (", later ones %.2f", median (later));
    std::printf ("\n");
}
} // namespace

int main (int argc, char* argv[])
{
    try
    {
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::CharPointer_UTF8 (argv[i]));
        const auto options = parseOptions (args);

        prepareDisplayForWindows();
        juce::ScopedJuceInitialiser_GUI gui;
        runHostLoop (0.1); // starts the host's timer thread
        const auto hostThreads = runningThreads();
        HostedPlugin plugin (options.bundle, sampleRate, blockSize);
        plugin.configureBuses (2, 0);

        hostload::ScreenUpdates screen;
        AudioPlayer player (plugin.instance());
        runHostLoop (2.0); // the first blocks fill the delay lines
        Measurer measurer (player, screen, hostThreads);

        std::vector<Run> runs;
        for (int r = 0; r < options.runs; ++r)
            runs.push_back (measureOnce (plugin, measurer, options.seconds));
        report (runs, options.seconds);
        return 0;
    }
    catch (const UsageError& e)
    {
        std::cerr << e.what() << "\n";
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "kelvane-host-load: " << e.what() << "\n";
        return 1;
    }
}
