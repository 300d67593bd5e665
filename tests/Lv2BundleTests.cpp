// The built Kelvane.lv2 as LV2 hosts meet it: its Turtle checked by the LV2
// tools against LV2's own definitions, its parameters' ports against the
// processor's parameters, the plug-in run by a real LV2 host, and rendered beside
// the VST3 module.

#include "DesktopWindows.h"
#include "RawLv2Host.h"
#include "ScratchFolder.h"
#include "processor/DelayProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <regex>

namespace
{
const juce::File bundle (KELVANE_LV2_BUNDLE);
const juce::String pluginUri (KELVANE_LV2_URI);
constexpr int toolTimeoutMs = 60000;

struct Run
{
    bool started = false;
    int exitCode = -1;
    juce::String output; // stdout and stderr
};

// A host tool in a process of its own, given `environment` (NAME=VALUE) on top of ours.
Run runTool (const juce::StringArray& command, const juce::StringArray& environment = {})
{
    juce::StringArray line { "env" };
    line.addArray (environment);
    line.addArray (command);

    juce::ChildProcess process;
    Run run;
    run.started = process.start (line, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    if (! run.started)
        return run;
    run.output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (toolTimeoutMs))
        process.kill();
    run.exitCode = (int) process.getExitCode();
    return run;
}

bool onPath (const juce::String& tool)
{
    return runTool ({ "sh", "-c", "command -v " + tool }).exitCode == 0;
}

#define SKIP_WITHOUT(tool, package)                                                                 \
    if (! onPath (tool))                                                                            \
        GTEST_SKIP() << tool << " is not installed (Debian package " << package << "); not checked"

// LV2 hosts find plug-ins through LV2_PATH; the build folder first, then LV2's own definitions.
juce::String lv2Path()
{
    return "LV2_PATH=" + bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2";
}

// The bundle's description as N-Triples, one statement a line, from Debian's Turtle reader.
juce::StringArray triplesOf (const juce::String& file)
{
    const auto run = runTool ({ "sordi", bundle.getChildFile (file).getFullPathName() });
    return juce::StringArray::fromLines (run.output.trim());
}

// The objects of every statement about `subject` with `predicate`, in full IRI form.
juce::StringArray objectsOf (const juce::StringArray& triples, const juce::String& subject, const juce::String& predicate)
{
    juce::StringArray objects;
    const auto prefix = subject + " " + predicate + " ";
    for (const auto& triple : triples)
        if (triple.startsWith (prefix))
            objects.add (triple.fromFirstOccurrenceOf (prefix, false, false).upToLastOccurrenceOf (" .", false, false));
    return objects;
}

juce::String literal (const juce::String& object)
{
    return object.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);
}

// Sanitizer builds have no LV2 bundle: the framework's manifest writer cannot
// load a module built with them.
class Lv2Bundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! bundle.isDirectory())
            GTEST_SKIP() << "this build has no LV2 bundle (sanitizer builds check the VST3 only)";
    }
};
using Lv2Hosting = Lv2Bundle;

const juce::String lv2 ("<http://lv2plug.in/ns/lv2core#");
const juce::String rdfs ("<http://www.w3.org/2000/01/rdf-schema#");
const juce::String rdf ("<http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const juce::String units ("<http://lv2plug.in/ns/extensions/units#");
} // namespace

TEST_F (Lv2Bundle, PassesValidationAgainstTheLv2Definitions)
{
    SKIP_WITHOUT ("sord_validate", "sordi");
    const auto definitions = juce::File ("/usr/lib/lv2");
    if (! definitions.getChildFile ("core.lv2").isDirectory())
        GTEST_SKIP() << "LV2's definition bundles are not in /usr/lib/lv2 (Debian package lv2-dev); not checked";

    juce::StringArray command { "sord_validate" };
    for (const auto& file : definitions.findChildFiles (juce::File::findFiles, true, "*.ttl"))
        command.add (file.getFullPathName());
    for (const auto* file : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        command.add (bundle.getChildFile (file).getFullPathName());
    const auto run = runTool (command);
    EXPECT_TRUE (run.output.contains ("Found 0 errors")) << run.output;
}

TEST_F (Lv2Bundle, LilvListsThePluginWithItsAudioPortsLatencyAndEditor)
{
    SKIP_WITHOUT ("lv2info", "lilv-utils");
    const auto run = runTool ({ "lv2info", pluginUri }, { lv2Path() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto& info = run.output;

    for (const auto* expected : { "Name:              Kelvane", "Class:             Delay Plugin",
                                  "Author:            Quendra Audio", "Author Homepage:   https://quendra.audio",
                                  "Has latency:       yes", "ui#X11UI", "http://lv2plug.in/ns/ext/state#interface" })
        EXPECT_TRUE (info.contains (expected)) << expected << "\n" << info;
    EXPECT_FALSE (info.contains ("Author Email")) << info;
    EXPECT_FALSE (info.containsIgnoreCase ("midi")) << info;

    // Each port block: its symbol, its group, and whether a host may leave it
    // unconnected, which no audio port may: the wrapper reads every input.
    std::map<juce::String, bool> optionalBySymbol;
    std::map<juce::String, juce::String> groupBySymbol;
    std::map<juce::String, juce::String> typesBySymbol;
    juce::StringArray parameterPorts; // control inputs with no designation, in port order
    const auto blocks = juce::StringArray::fromTokens (info.replace ("\n\tPort ", "\x01"), "\x01", "");
    for (const auto& block : blocks)
    {
        const auto symbol = block.fromFirstOccurrenceOf ("Symbol:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
        if (symbol.isEmpty() || ! block.contains ("Type:"))
            continue;
        optionalBySymbol[symbol] = block.contains ("lv2core#connectionOptional");
        groupBySymbol[symbol] = block.fromFirstOccurrenceOf ("Group:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
        typesBySymbol[symbol] = block.upToFirstOccurrenceOf ("Symbol:", false, false);
        if (typesBySymbol[symbol].contains ("#ControlPort") && typesBySymbol[symbol].contains ("#InputPort")
            && ! block.contains ("Designation:"))
            parameterPorts.add (symbol);
    }

    const std::map<juce::String, juce::String> audio { { "audio_in_1", "input_group_1" },   // main in
                                                       { "audio_in_2", "input_group_1" },
                                                       { "audio_in_3", "input_group_2" },   // sidechain
                                                       { "audio_in_4", "input_group_2" },
                                                       { "audio_out_1", "output_group_1" }, // main out
                                                       { "audio_out_2", "output_group_1" } };
    for (const auto& [symbol, group] : audio)
    {
        ASSERT_EQ (typesBySymbol.count (symbol), 1u) << symbol << "\n" << info;
        EXPECT_TRUE (typesBySymbol[symbol].contains ("AudioPort")) << symbol;
        EXPECT_EQ (groupBySymbol[symbol], pluginUri + ":" + group) << symbol;
        EXPECT_FALSE (optionalBySymbol[symbol]) << symbol;
    }
    int audioPorts = 0;
    for (const auto& [symbol, types] : typesBySymbol)
        audioPorts += types.contains ("AudioPort") ? 1 : 0;
    EXPECT_EQ (audioPorts, 6) << info;
    EXPECT_TRUE (typesBySymbol["latency"].contains ("OutputPort")) << info;

    // The 24 parameters, each a control port named by its ID, in the processor's order.
    const DelayProcessor processor;
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID());
    EXPECT_EQ (ids.size(), 24);
    EXPECT_EQ (parameterPorts, ids) << info;
}

// A real LV2 host, headless: jalv on a JACK server of its own (the dummy driver),
// through the same script the DAW check runs.
TEST_F (Lv2Bundle, JalvRunsAudioThroughItOnJacksDummyDriver)
{
    SKIP_WITHOUT ("jalv", "jalv");
    SKIP_WITHOUT ("jackd", "jackd2");
    const auto script = juce::File (KELVANE_SOURCE_DIR).getChildFile ("tools/daw/jalv-check.sh");
    const auto run = runTool ({ "bash", script.getFullPathName(), bundle.getParentDirectory().getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("closed cleanly")) << run.output;
}

// What the VST3 module tells a host about each parameter, the LV2 description
// must tell too, on the parameter's control port: name, range, default, unit,
// a switch as toggled and a choice as an enumeration of its names at its indices.
TEST_F (Lv2Bundle, DescribesEveryParameterAsTheProcessorDoes)
{
    SKIP_WITHOUT ("sordi", "sordi");
    const auto triples = triplesOf ("dsp.ttl");
    std::map<juce::String, juce::String> portBySymbol;
    for (const auto& port : objectsOf (triples, "<" + pluginUri + ">", lv2 + "port>"))
        portBySymbol[literal (objectsOf (triples, port, lv2 + "symbol>")[0])] = port;
    EXPECT_TRUE (objectsOf (triples, "<" + pluginUri + ">", "<http://lv2plug.in/ns/ext/patch#writable>").isEmpty());

    const DelayProcessor processor;
    const std::map<juce::String, juce::String> unitNames { { "ms", "ms" }, { "Hz", "hz" }, { "dB", "db" },
                                                           { "%", "pc" },  { "oct", "oct" } };
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        const auto id = ranged.getParameterID();
        SCOPED_TRACE (id.toStdString());
        ASSERT_EQ (portBySymbol.count (id), 1u);
        const auto port = portBySymbol[id];
        auto types = objectsOf (triples, port, rdf + "type>");
        types.sort (false);
        EXPECT_EQ (types, juce::StringArray (lv2 + "ControlPort>", lv2 + "InputPort>"));
        EXPECT_EQ (objectsOf (triples, port, lv2 + "name>"), juce::StringArray ("\"" + ranged.getName (64) + "\""));

        const auto number = [&] (const char* property)
        {
            const auto objects = objectsOf (triples, port, lv2 + property + ">");
            return objects.size() == 1 ? literal (objects[0]).getFloatValue() : std::numeric_limits<float>::quiet_NaN();
        };
        const auto& range = ranged.getNormalisableRange();
        EXPECT_FLOAT_EQ (number ("minimum"), range.start);
        EXPECT_FLOAT_EQ (number ("maximum"), range.end);
        EXPECT_FLOAT_EQ (number ("default"), ranged.convertFrom0to1 (ranged.getDefaultValue()));

        const auto unit = objectsOf (triples, port, units + "unit>");
        if (ranged.getLabel().isEmpty())
            EXPECT_TRUE (unit.isEmpty());
        else
            EXPECT_EQ (unit, juce::StringArray (units + unitNames.at (ranged.getLabel()) + ">"));

        const bool isSwitch = ranged.isBoolean(), isChoice = ranged.isDiscrete() && ! isSwitch;
        juce::StringArray properties;
        if (isSwitch)
            properties.add (lv2 + "toggled>");
        if (isChoice)
            properties.add (lv2 + "enumeration>");
        EXPECT_EQ (objectsOf (triples, port, lv2 + "portProperty>"), properties);

        std::map<float, juce::String> points;
        for (const auto& node : objectsOf (triples, port, lv2 + "scalePoint>"))
            points[literal (objectsOf (triples, node, rdf + "value>")[0]).getFloatValue()]
                = literal (objectsOf (triples, node, rdfs + "label>")[0]);
        std::map<float, juce::String> expected;
        if (isChoice)
            for (int i = 0; i < ranged.getNumSteps(); ++i)
                expected[(float) i] = ranged.getText ((float) i / (float) (ranged.getNumSteps() - 1), 64);
        EXPECT_EQ (points, expected);
    }
}

namespace
{
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> samples;
    if (reader == nullptr)
        return samples;
    samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

// kelvane-render hosting one bundle or the other, with the same arguments.
Run render (const juce::File& plugin, const juce::StringArray& arguments)
{
    juce::StringArray command { KELVANE_RENDER_PATH, "--plugin", plugin.getFullPathName() };
    command.addArray (arguments);
    return runTool (command);
}

const juce::File vst3Bundle (KELVANE_VST3_BUNDLE);

// The parameter tree inside a state chunk as kelvane-render saves it.
std::unique_ptr<juce::XmlElement> treeOf (const juce::File& state)
{
    juce::MemoryBlock chunk;
    state.loadFileAsData (chunk);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}
} // namespace

// The same engine behind both wrappers: the same input and the same settings give
// the same samples. Settings change during playback here: an LV2 host hands them
// to the plug-in with the audio of the next block, so settings made before
// playback reach an LV2 plug-in only with its first block and glide there from
// the defaults, where the VST3 host sets them before the plug-in is prepared.
TEST_F (Lv2Hosting, RendersTheSameSamplesAsTheVst3)
{
    const auto folder = uniqueScratchFolder ("kelvane-lv2-render");
    ASSERT_TRUE (folder.createDirectory());
    const juce::StringArray arguments { "--demo", "--tempo", "100", "--tail", "1",
                                        "--at", "0.5", "sync=off", "--at", "0.5", "delayMs=250",
                                        "--at", "0.5", "feedback=0.6", "--at", "0.5", "filterType=LP",
                                        "--at", "0.5", "filterHz=3000", "--at", "0.5", "width=1.5",
                                        "--at", "1.5", "lock=on", "--at", "2", "division=1/4" };
    std::map<juce::String, juce::AudioBuffer<float>> outputs;
    for (const auto& plugin : { vst3Bundle, bundle })
    {
        auto withOutput = arguments;
        withOutput.addArray ({ "--out", folder.getChildFile (plugin.getFileName() + ".wav").getFullPathName() });
        const auto run = render (plugin, withOutput);
        ASSERT_EQ (run.exitCode, 0) << plugin.getFileName() << ": " << run.output;
        outputs[plugin.getFileExtension()] = readWav (folder.getChildFile (plugin.getFileName() + ".wav"));
    }
    folder.deleteRecursively();

    const auto& vst3 = outputs[".vst3"];
    const auto& lv2 = outputs[".lv2"];
    ASSERT_GT (vst3.getNumSamples(), 48000 * 4);
    ASSERT_EQ (lv2.getNumChannels(), vst3.getNumChannels());
    ASSERT_EQ (lv2.getNumSamples(), vst3.getNumSamples());
    EXPECT_GT (vst3.getMagnitude (0, vst3.getNumSamples()), 0.1f);
    for (int c = 0; c < vst3.getNumChannels(); ++c)
        for (int i = 0; i < vst3.getNumSamples(); ++i)
            ASSERT_EQ (lv2.getSample (c, i), vst3.getSample (c, i)) << "channel " << c << ", sample " << i;
}

// A state saved through one format restores through the other, both ways.
TEST_F (Lv2Hosting, StateCrossesBetweenTheFormats)
{
    const auto folder = uniqueScratchFolder ("kelvane-lv2-state");
    ASSERT_TRUE (folder.createDirectory());
    const auto state = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    const auto scratchOut = state ("out.wav");

    const auto saved = render (vst3Bundle, { "--demo", "--out", scratchOut, "--set", "delayMs=250", "--set", "filterType=Notch",
                                             "--set", "inGain=-6", "--state-out", state ("vst3.state") });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    const auto throughLv2 = render (bundle, { "--demo", "--out", scratchOut, "--state-in", state ("vst3.state"),
                                              "--state-out", state ("lv2.state") });
    ASSERT_EQ (throughLv2.exitCode, 0) << throughLv2.output;
    const auto back = render (vst3Bundle, { "--demo", "--out", scratchOut, "--state-in", state ("lv2.state"),
                                            "--state-out", state ("back.state") });
    ASSERT_EQ (back.exitCode, 0) << back.output;

    const auto original = treeOf (folder.getChildFile ("vst3.state"));
    ASSERT_NE (original, nullptr);
    EXPECT_EQ (original->getChildByAttribute ("id", "delayMs")->getDoubleAttribute ("value"), 250.0);
    for (const auto* name : { "lv2.state", "back.state" })
    {
        const auto restored = treeOf (folder.getChildFile (name));
        ASSERT_NE (restored, nullptr) << name;
        for (const auto* parameter : original->getChildIterator())
        {
            const auto id = parameter->getStringAttribute ("id");
            const auto* other = restored->getChildByAttribute ("id", id);
            ASSERT_NE (other, nullptr) << name << ": " << id;
            EXPECT_DOUBLE_EQ (other->getDoubleAttribute ("value"), parameter->getDoubleAttribute ("value")) << name << ": " << id;
        }
    }
    folder.deleteRecursively();
}

namespace
{
// Each port's index by its symbol, as the bundle describes them.
std::map<std::string, uint32_t> portIndices()
{
    const auto triples = triplesOf ("dsp.ttl");
    std::map<std::string, uint32_t> indices;
    for (const auto& port : objectsOf (triples, "<" + pluginUri + ">", lv2 + "port>"))
        indices[literal (objectsOf (triples, port, lv2 + "symbol>")[0]).toStdString()]
            = (uint32_t) literal (objectsOf (triples, port, lv2 + "index>")[0]).getIntValue();
    return indices;
}

// Kelvane loaded by the raw LV2 host, every parameter's port at its default as a
// host sets them, and one block run.
std::unique_ptr<rawlv2::Plugin> loadForPorts()
{
    auto plugin = std::make_unique<rawlv2::Plugin> (bundle.getFullPathName().toStdString(), pluginUri.toStdString(),
                                                    portIndices(), 48000.0, 512);
    if (! plugin->isLoaded())
        return nullptr;
    const DelayProcessor defaults;
    for (auto* parameter : defaults.getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        plugin->control (ranged.getParameterID().toStdString()) = ranged.convertFrom0to1 (ranged.getDefaultValue());
    }
    plugin->control ("enabled") = 1.0f;
    plugin->run (256);
    return plugin;
}

// Each parameter's value in the state the plug-in stores through its state interface.
std::map<juce::String, double> storedParameters (rawlv2::Plugin& plugin)
{
    std::map<juce::String, double> values;
    const auto state = plugin.saveState();
    const auto text = state.find ((pluginUri + ":StateString").toStdString());
    juce::MemoryBlock chunk;
    if (text == state.end() || ! chunk.fromBase64Encoding (juce::String (text->second)))
        return values;
    if (const auto tree = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
        for (const auto* parameter : tree->getChildIterator())
            values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");
    return values;
}

// The stored state of another instance whose ports the host set to these values.
std::map<std::string, std::string> stateWith (const std::map<std::string, float>& portValues)
{
    const auto other = loadForPorts();
    for (const auto& [symbol, value] : portValues)
        other->control (symbol) = value;
    other->run (256);
    return other->saveState();
}
} // namespace

// A host owns the parameters' ports; the plug-in takes a port's value when it
// changes, so what a restored state set stays until the host moves that port.
// A NaN port is the parameter's default, as the engine reads a NaN, and an
// infinite one the end of the range it lies beyond.
TEST_F (Lv2Hosting, AParameterPortTakesEffectWhenItChanges)
{
    SKIP_WITHOUT ("sordi", "sordi");
    const auto plugin = loadForPorts();
    ASSERT_NE (plugin, nullptr);
    const auto stored = [&] (const char* id) { return (float) storedParameters (*plugin)[id]; };

    plugin->control ("mix") = 1.0f;
    plugin->run (256);
    EXPECT_FLOAT_EQ (stored ("mix"), 1.0);

    plugin->restoreState (stateWith ({ { "mix", 0.25f }, { "division", 2.0f } }));
    plugin->run (256);
    EXPECT_FLOAT_EQ (stored ("mix"), 0.25);
    EXPECT_FLOAT_EQ (stored ("division"), 2.0);
    plugin->control ("mix") = 0.75f;
    plugin->run (256);
    EXPECT_FLOAT_EQ (stored ("mix"), 0.75);
    EXPECT_FLOAT_EQ (stored ("division"), 2.0);

    const auto infinity = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* id;
        float before, port;
        float expected;
    } cases[] = { { "feedback", 0.8f, nan, 0.4f },      { "division", 9.0f, nan, 5.0f }, { "delayMs", 250.0f, infinity, 4000.0f },
                  { "delayMs", 250.0f, -infinity, 1.0f }, { "inGain", 0.0f, infinity, 12.0f }, { "sync", 0.0f, nan, 1.0f } };
    for (const auto& c : cases)
    {
        plugin->control (c.id) = c.before;
        plugin->run (256);
        plugin->control (c.id) = c.port;
        plugin->run (256);
        EXPECT_FLOAT_EQ (stored (c.id), c.expected) << c.id << " " << c.port;
    }
    // A port left at NaN has not changed.
    plugin->restoreState (stateWith ({ { "sync", 0.0f } }));
    plugin->run (256);
    EXPECT_FLOAT_EQ (stored ("sync"), 0.0);
}

// The host's enabled port and the bypass parameter's own port both set Bypass,
// each only when it changes: the last change wins.
TEST_F (Lv2Hosting, TheEnabledPortAndTheBypassPortTakeTurns)
{
    SKIP_WITHOUT ("sordi", "sordi");
    const auto plugin = loadForPorts();
    ASSERT_NE (plugin, nullptr);
    const struct
    {
        const char* port;
        float value;
        float bypass;
    } steps[] = { { "bypass", 1.0f, 1.0f }, { "enabled", 0.0f, 1.0f }, { "enabled", 1.0f, 0.0f },
                  { "enabled", 0.0f, 1.0f }, { "bypass", 0.0f, 0.0f }, { "bypass", 1.0f, 1.0f } };
    for (const auto& step : steps)
    {
        plugin->control (step.port) = step.value;
        plugin->run (256);
        plugin->run (256);
        EXPECT_FLOAT_EQ ((float) storedParameters (*plugin)["bypass"], step.bypass) << step.port << " " << step.value;
    }
}

// The plug-in's own changes (the editor's, a preset it loads, a state) reach the
// host through its UI as writes to the parameters' ports; what the host set or
// told the UI it holds is never written back.
TEST_F (Lv2Hosting, TheUiWritesThePlugInsOwnChangesToTheHostsPorts)
{
    SKIP_WITHOUT ("sordi", "sordi");
    if (! desktopwindows::available())
        GTEST_SKIP() << "no display to open the editor on";
    const auto plugin = loadForPorts();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->openUi());
    plugin->idleUi();
    plugin->takeUiWrites();

    plugin->control ("feedback") = 0.7f;
    plugin->run (256);
    plugin->idleUi();
    EXPECT_TRUE (plugin->takeUiWrites().empty());

    const auto ports = portIndices();
    plugin->sendPortEventToUi ("mix", 1.0f);
    plugin->restoreState (stateWith ({ { "mix", 1.0f }, { "delayMs", 250.0f }, { "feedback", 0.7f } }));
    plugin->idleUi();
    const auto writes = plugin->takeUiWrites();
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes[0].port, ports.at ("delayMs"));
    EXPECT_EQ (writes[0].value, 250.0f);
}
