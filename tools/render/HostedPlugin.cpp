/*
 * Loads the plug-in from a VST3 or LV2 bundle through the framework's hosting, as a DAW would, and
 * gives each hosted parameter back the string ID that the plug-in's own processor declares. The
 * constructor picks the format by the bundle's extension and instantiates it. It then builds the
 * parameter table, reading named choices from each discrete parameter's text. resolve turns
 * textual settings into normalised values, with a local DelayProcessor reading numbers as the
 * editor does. saveState and restoreState unwrap and rewrap the host-side state (VST3 XML or LV2
 * Turtle), so callers only handle the plug-in's bare state chunk.
 */
#include "HostedPlugin.h"

#include "processor/DelayProcessor.h"

#include "editor/ValueText.h"

#include <dlfcn.h>
#include <iomanip>
#include <iostream>

namespace
{
// The plug-in's own vocabulary, in creation order.
juce::StringArray knownParameterIds()
{
    // The processor is built only to list its parameters, and getParameters keeps their creation
    // order. Parameters that are not RangedAudioParameter have no string ID and are skipped.
    DelayProcessor vocabulary;
    juce::StringArray ids;
    for (auto* parameter : vocabulary.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());
    return ids;
}

// The VST3 wrapper publishes each parameter under a hash of its string ID,
// with the sign bit cleared for hosts that dislike negative IDs.
juce::String vst3IdFor (const juce::String& id)
{
    // hashCode is a signed int. Cast to uint32 and masked with 0x7fffffff, its top bit is dropped,
    // so the decimal text always lies between 0 and 2147483647. The constructor compares this text
    // with the ID each hosted parameter reports.
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

// The LV2 wrapper publishes each parameter as a control port whose symbol is
// its ID, which the framework's LV2 host reports with a prefix of its own.
juce::String lv2IdFor (const juce::String& id)
{
    // For example, an ID "time" would be reported by the LV2 host as "sym:time".
    return "sym:" + id;
}

// The LV2 wrapper keeps the plug-in's state chunk as one text property, in the
// framework's base-64 form; the framework's LV2 host hands the whole plug-in
// state over as Turtle.
const juce::String lv2StateProperty ("<" KELVANE_LV2_URI ":StateString>");

// Takes the text between the first two double quotes after the property name and decodes it from
// base-64. indexOf gives -1 when the property is missing, and the text cut from that position is
// then ignored. Both a missing property and undecodable text throw.
juce::MemoryBlock chunkFromLv2State (const juce::String& turtle)
{
    const auto property = turtle.indexOf (lv2StateProperty);
    const auto text = turtle.substring (property).fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock chunk;
    if (property < 0 || ! chunk.fromBase64Encoding (text))
        throw RenderError ("the plug-in returned no state");
    return chunk;
}

// Builds a one-preset Turtle document that holds the chunk, base-64 encoded, under the same
// property name and in the same double quotes that chunkFromLv2State searches for.
juce::String lv2StateWith (const juce::MemoryBlock& chunk)
{
    return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "<urn:quendra:kelvane:state>\n"
           "\ta pset:Preset ;\n"
           "\tlv2:appliesTo <" KELVANE_LV2_URI "> ;\n"
           "\tstate:state [ " + lv2StateProperty + " \"" + chunk.toBase64Encoding() + "\" ] .\n";
}

std::string layoutName (const juce::AudioChannelSet& set)
{
    // A disabled bus prints as "none". Any other set prints as the framework's own description in
    // lower case.
    return set.isDisabled() ? "none" : set.getDescription().toLowerCase().toStdString();
}

std::string quoted (const juce::String& text)
{
    return "'" + text.toStdString() + "'";
}

// The framework's scan only says that nothing was found; the dynamic loader
// says why (a missing library, a file that is not a module, a missing symbol).
std::string whyModuleDoesNotLoad (const juce::File& bundle)
{
    // A bundle folder is searched only under Contents/x86_64-linux, for a .so named after the
    // bundle. A path that is not a folder is taken as the module itself.
    const auto folder = bundle.getChildFile ("Contents/x86_64-linux");
    const auto module = bundle.isDirectory() ? folder.getChildFile (bundle.getFileNameWithoutExtension() + ".so") : bundle;
    if (! module.existsAsFile())
        return "it holds no module " + module.getFullPathName().toStdString();

    // Clears any earlier loader message, so the one read after dlopen belongs to this call.
    dlerror();
    auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const auto* message = dlerror();
        return message != nullptr ? message : "the dynamic loader refused it";
    }
    // If the module loads and exports the factory, the scan can only have failed on what that
    // factory offers. The handle is closed again straight away.
    const auto hasFactory = dlsym (handle, "GetPluginFactory") != nullptr;
    dlclose (handle);
    return hasFactory ? "its factory offers no audio effect" : "it exports no GetPluginFactory";
}
} // namespace

// Prefers the bundle path fixed at build time when it is a folder, else the usual per-user VST3
// location. The result is not checked to exist here; the constructor throws if it is missing.
juce::File HostedPlugin::defaultBundle()
{
    const juce::File built (KELVANE_BUILT_BUNDLE);
    if (built.isDirectory())
        return built;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Kelvane.vst3");
}

HostedPlugin::HostedPlugin (const juce::File& bundleIn, double sampleRate, int blockSize)
    : bundle (bundleIn)
{
    if (! bundle.exists())
        throw RenderError ("plug-in not found: " + bundle.getFullPathName().toStdString());

    if (isLv2())
        loadLv2 (sampleRate, blockSize);
    else
        loadVst3 (sampleRate, blockSize);

    // For each hosted parameter, the host's ID is used, or the parameter's index as text when the
    // host gives no ID. It is then replaced by the known string ID whose VST3 hash or LV2 symbol
    // form equals it. A parameter that matches nothing keeps the host's ID, and find and --info
    // address it by that.
    const auto ids = knownParameterIds();
    for (auto* parameter : plugin->getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        auto id = hosted != nullptr ? hosted->getParameterID() : juce::String (parameter->getParameterIndex());
        for (const auto& known : ids)
            if (vst3IdFor (known) == id || id == lv2IdFor (known))
                id = known;
        parameters.push_back ({ id, parameter, choicesOf (*parameter) });
    }
}

void HostedPlugin::loadVst3 (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    // The framework's scan gives no reason when nothing is found, so the module is probed directly
    // to explain the failure.
    if (types.isEmpty())
        throw RenderError ("no VST3 plug-in could be loaded from " + bundle.getFullPathName().toStdString() + ": "
                           + whyModuleDoesNotLoad (bundle));

    instantiate (format, *types[0], sampleRate, blockSize);
}

// The framework's LV2 host reads every bundle in the user's and the system's LV2
// folders when it starts, and of two bundles holding the same plug-in the first
// read wins, so a copy installed in ~/.lv2 would stand in for the bundle asked
// for. The host therefore starts with an empty home folder, then reads the
// bundle's own folder.
void HostedPlugin::loadLv2 (double sampleRate, int blockSize)
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::TemporaryFile emptyHome;
    // HOME is redirected only while the format object is built, since that is when it reads the
    // LV2 folders. It is put back at once, so nothing later sees the temporary path.
    setenv ("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);
    juce::LV2PluginFormat format;
    setenv ("HOME", home.toRawUTF8(), 1);

    // Of the plug-ins found in the bundle's parent folder, only URIs that the bundle's own
    // manifest names in angle brackets are described. Other bundles beside it are skipped, and the
    // first match is instantiated.
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    juce::OwnedArray<juce::PluginDescription> types;
    for (const auto& uri : format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false))
        if (manifest.contains ("<" + uri + ">"))
            format.findAllTypesForFile (types, uri);
    if (types.isEmpty())
        throw RenderError ("no LV2 plug-in could be loaded from " + bundle.getFullPathName().toStdString());

    instantiate (format, *types[0], sampleRate, blockSize);
}

void HostedPlugin::instantiate (juce::AudioPluginFormat& format, const juce::PluginDescription& type, double sampleRate,
                                int blockSize)
{
    // Kept for printInfo, which reports the name, version, format and identifier from it.
    description = type;
    juce::String error;
    // On failure the format writes its reason into error. An empty reason is reported as "no
    // reason given".
    plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw RenderError ("the plug-in in " + bundle.getFullPathName().toStdString() + " did not load: "
                           + (error.isEmpty() ? std::string ("no reason given") : error.toStdString()));
}

bool HostedPlugin::isLv2() const
{
    return bundle.hasFileExtension ("lv2");
}

// Named choices are read only for discrete parameters with 2 to 128 steps; anything else counts as
// continuous. Step i is named by the text at i/(steps-1); with 3 steps, the texts at 0, 0.5 and 1.
// Every non-empty list therefore has at least two entries.
juce::StringArray HostedPlugin::choicesOf (juce::AudioProcessorParameter& parameter)
{
    juce::StringArray names;
    const auto steps = parameter.getNumSteps();
    if (! parameter.isDiscrete() || steps < 2 || steps > 128)
        return names;

    for (int i = 0; i < steps; ++i)
        names.add (parameter.getText ((float) i / (float) (steps - 1), 64));
    return names;
}

void HostedPlugin::configureBuses (int mainChannels, int sidechainChannels)
{
    // Zero channels disables a bus; any other count gets the framework's canonical set for that
    // count.
    const auto setFor = [] (int channels)
    {
        return channels == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (channels);
    };

    // An LV2 plug-in's audio inputs are all there and connected; an unused
    // sidechain stays enabled and is fed silence.
    if (isLv2() && sidechainChannels == 0)
        sidechainChannels = 2;

    // Starts from the current layout, so any buses beyond the main pair and the sidechain keep
    // their sets. The main input and output always get the same set.
    auto layout = plugin->getBusesLayout();
    layout.inputBuses.getReference (0) = setFor (mainChannels);
    layout.outputBuses.getReference (0) = setFor (mainChannels);
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = setFor (sidechainChannels);
    else if (sidechainChannels > 0)
        throw RenderError ("this plug-in has no sidechain input");

    // The plug-in may refuse the whole layout, in which case setBusesLayout returns false and
    // nothing is applied.
    if (! plugin->setBusesLayout (layout))
        throw RenderError ("the plug-in refused a layout of " + std::to_string (mainChannels) + " main and "
                           + std::to_string (sidechainChannels) + " sidechain channels");
}

// Linear search over the IDs resolved in the constructor, so both string IDs and unmatched host
// IDs are found here.
const HostedPlugin::Parameter& HostedPlugin::find (const juce::String& id) const
{
    for (const auto& p : parameters)
        if (p.id == id)
            return p;
    throw UsageError ("unknown parameter ID " + quoted (id) + " (--info lists them)");
}

// Each ID is looked up before its value is read, so an unknown ID is reported even when its value
// is also bad. Changes come back in the order of the settings, and callers pair them by index.
std::vector<HostedPlugin::Change> HostedPlugin::resolve (const std::vector<ParameterSetting>& settings) const
{
    if (settings.empty())
        return {};

    // Values are read exactly as the editor's value entry reads them, with
    // the plug-in's own parameters; both sides share their normalised values.
    DelayProcessor vocabulary;
    std::vector<Change> changes;
    for (const auto& setting : settings)
    {
        const auto& p = find (setting.id);
        auto* own = dynamic_cast<juce::RangedAudioParameter*> (vocabulary.presetState.getParameter (setting.id));
        // A number is parsed only when the hosted parameter has no named choices and the processor
        // knows the ID. Anything else goes to choiceValue; a parameter with no choices at all then
        // finds no match there and throws.
        changes.push_back ({ p.parameter, p.choices.isEmpty() && own != nullptr ? normalisedValue (p, *own, setting)
                                                                                : choiceValue (p, setting) });
    }
    return changes;
}

// A value matches a choice by its name (case ignored), by the name with a trailing d turned into a
// dot, or by its index written as a number. With 4 choices, "2" gives 2/3. The divisor is never
// zero, because choicesOf gives either no names or at least two.
float HostedPlugin::choiceValue (const Parameter& p, const ParameterSetting& setting)
{
    // "1/8D" is how a dotted note is often typed.
    const auto dotted = setting.value.endsWithIgnoreCase ("d") ? setting.value.dropLastCharacters (1) + "." : setting.value;
    for (int i = 0; i < p.choices.size(); ++i)
        if (p.choices[i].equalsIgnoreCase (setting.value) || p.choices[i].equalsIgnoreCase (dotted)
            || setting.value.trim() == juce::String (i))
            return (float) i / (float) (p.choices.size() - 1);

    throw UsageError (quoted (setting.value) + " is not a choice of " + setting.id.toStdString() + " ("
                      + p.choices.joinIntoString (", ").toStdString() + ", or their index from 0)");
}

float HostedPlugin::normalisedValue (const Parameter& hosted, const juce::RangedAudioParameter& parameter,
                                     const ParameterSetting& setting) const
{
    const auto unit = parameter.getLabel();
    // textToValue gives NaN for text it cannot read. The error message then names the parameter's
    // unit, and for Hz also the k suffix.
    const auto value = kelvane::textToValue (parameter, setting.value);
    if (std::isnan (value))
        throw UsageError (quoted (setting.value) + " is not a value of " + setting.id.toStdString() + ": give a number"
                          + (unit.isEmpty() ? std::string() : ", optionally in " + unit.toStdString()
                                                               + (unit == "Hz" ? " or k" : "")));

    const auto range = parameter.getNormalisableRange();
    // Out-of-range numbers are clamped with a warning, not refused. For a range of 0 to 100, a
    // value of 150 becomes 100, and the VST3 path then gives a normalised 1.
    const auto clamped = juce::jlimit (range.start, range.end, value);
    if (clamped != value)
        std::cerr << "kelvane-render: warning: " << setting.id << "=" << setting.value << " is outside " << range.start
                  << " to " << range.end << (unit.isEmpty() ? "" : " ") << unit << "; using " << clamped << "\n";
    // The LV2 host spreads a parameter's range evenly over 0..1, whatever its
    // skew, so there the hosted parameter turns the value into its position.
    if (isLv2())
        return hosted.parameter->getValueForText (juce::String (clamped, 6));
    return parameter.convertTo0to1 (clamped);
}

void HostedPlugin::printInfo (std::ostream& out)
{
    out << description.name << " " << description.version << " by " << description.manufacturerName << "\n"
        << "  format " << description.pluginFormatName << ", category " << description.category
        << ", id " << description.createIdentifierString() << "\n"
        << "  bundle " << bundle.getFullPathName() << "\n"
        << "  MIDI in " << (plugin->acceptsMidi() ? "yes" : "no") << ", latency " << plugin->getLatencySamples()
        << " samples\n";

    out << "Buses:\n";
    // Input buses are listed first, then output buses, each in bus index order.
    for (const bool isInput : { true, false })
        for (int i = 0; i < plugin->getBusCount (isInput); ++i)
        {
            auto* bus = plugin->getBus (isInput, i);
            out << "  " << (isInput ? "input  " : "output ") << std::left << std::setw (10) << bus->getName()
                << " default " << layoutName (bus->getDefaultLayout())
                << (bus->isEnabledByDefault() ? "" : " (off until the host enables it)") << "\n";
        }

    printLayouts (out);

    out << "Parameters (" << parameters.size() << ", in host order):\n";
    int index = 1;
    for (const auto& p : parameters)
    {
        auto& parameter = *p.parameter;
        out << "  " << std::right << std::setw (2) << index++ << "  " << std::left << std::setw (15) << p.id
            << std::setw (18) << parameter.getName (64);

        // The default is shown as the plug-in's own text for its default normalised value.
        const auto defaultText = parameter.getText (parameter.getDefaultValue(), 64);
        if (p.choices.isEmpty())
        {
            // A continuous parameter's range is shown as its texts at normalised 0 and 1.
            const auto range = parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64);
            out << std::setw (20) << range << std::setw (5) << parameter.getLabel() << " default " << defaultText;
        }
        else
        {
            // A choice list that is exactly Off and On, in that order, is shown as a switch.
            const bool isSwitch = p.choices == juce::StringArray ({ "Off", "On" });
            out << (isSwitch ? "switch " : "choices ") << p.choices.joinIntoString (" | ") << "; default " << defaultText;
        }
        out << "\n";
    }
}

void HostedPlugin::printLayouts (std::ostream& out)
{
    using Set = juce::AudioChannelSet;
    const Set mains[] = { Set::mono(), Set::stereo(), Set::createLCR(), Set::create5point1() };
    const Set sidechains[] = { Set::disabled(), Set::mono(), Set::stereo(), Set::quadraphonic() };
    // checkBusesLayoutSupported only tests a layout, so the plug-in's current layout stays as it
    // was. Each test starts from a copy of the original.
    const auto original = plugin->getBusesLayout();

    out << "Accepted layouts (main in -> out, sidechain):\n";
    for (const auto& main : mains)
    {
        juce::StringArray accepted;
        for (const auto& sidechain : sidechains)
        {
            auto layout = original;
            layout.inputBuses.getReference (0) = main;
            layout.outputBuses.getReference (0) = main;
            // Without a second input bus only the main sets are written, and the sidechain set is
            // used just for its name.
            if (layout.inputBuses.size() > 1)
                layout.inputBuses.getReference (1) = sidechain;
            if (plugin->checkBusesLayoutSupported (layout))
                accepted.add (layoutName (sidechain));
        }
        out << "  " << std::left << std::setw (14) << layoutName (main) << "-> " << std::setw (14) << layoutName (main)
            << (accepted.isEmpty() ? "rejected" : "sidechain " + accepted.joinIntoString (", ")) << "\n";
    }
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock hostState;
    // The wrapper's state is host-side framing: Turtle text for LV2, or framework binary XML for
    // VST3.
    plugin->getStateInformation (hostState);
    if (isLv2())
        return chunkFromLv2State (hostState.toString());

    juce::MemoryBlock component;
    // The VST3 host state is binary XML whose IComponent child holds the component's chunk as
    // base-64 text. A missing XML, a missing child or undecodable text all throw.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* node = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (node == nullptr || ! component.fromBase64Encoding (node->getAllSubText()))
        throw RenderError ("the plug-in returned no state");
    return component;
}

void HostedPlugin::restoreState (const juce::MemoryBlock& componentState)
{
    if (isLv2())
    {
        // The LV2 host takes the whole state as Turtle, so the chunk is wrapped in the same
        // property that saveState reads back.
        const auto turtle = lv2StateWith (componentState);
        plugin->setStateInformation (turtle.toRawUTF8(), (int) turtle.getNumBytesAsUTF8());
        return;
    }

    // Rebuilds the same XML shape that saveState unpacks, with the chunk as base-64 text of an
    // IComponent child.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hostState, block);
    plugin->setStateInformation (block.getData(), (int) block.getSize());
}
