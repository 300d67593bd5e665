#include "presets/PresetState.h"
#include "presets/XmlText.h"

#include "presets/ParsedNumber.h"
#include "presets/SafeFiles.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace kelvane
{
namespace
{
template <typename Visit>
void forEachRangedParameter (juce::AudioProcessor& processor, Visit&& visit)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            visit (*ranged);
}

// A finite number: plain decimal text (no unit), or a number the tree holds as one.
std::optional<double> readNumber (const juce::var& value)
{
    if (value.isString())
    {
        const auto number = parseNumberWithSuffix (value.toString());
        return number.valid && number.suffix.isEmpty() ? std::optional<double> (number.value) : std::nullopt;
    }
    if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        return std::nullopt;
    const auto number = (double) value;
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

// The raw value the parameter ends up holding when the tree gives it `value`:
// the framework snaps it to the interval on its way to the normalised value and
// back, once into the parameter and once more into the value the engine reads.
float heldValue (const juce::RangedAudioParameter& parameter, double value)
{
    const auto& range = parameter.getNormalisableRange();
    const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, value);
    const auto once = parameter.convertFrom0to1 (parameter.convertTo0to1 (clamped));
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (once));
}

float defaultValue (const juce::RangedAudioParameter& parameter)
{
    return heldValue (parameter, parameter.convertFrom0to1 (parameter.getDefaultValue()));
}
} // namespace

PresetState::PresetState (juce::AudioProcessor& owner, juce::UndoManager* undo, const juce::Identifier& type,
                          ParameterLayout layout)
    // The tree copies the parameters in without recording: the undo history
    // holds the user's gestures (and preset operations), never automation.
    : juce::AudioProcessorValueTreeState (owner, nullptr, type, std::move (layout)),
      stateType (type)
{
    // The framework would append the children sorted by ID; saved chunks and
    // presets list them in the order the parameters were created instead.
    if (undo != nullptr)
        gestureUndo = std::make_unique<GestureUndo> (owner, *undo);
    replaceState (normalisedTree (juce::ValueTree (type)));
    state.addListener (&nameListener);
    refreshPresetName (state);
}

PresetState::~PresetState()
{
    state.removeListener (&nameListener);
}

juce::String PresetState::getPresetName() const
{
    const juce::ScopedLock lock (nameLock);
    return currentPresetName;
}

void PresetState::setPresetName (const juce::String& name, juce::UndoManager* undo)
{
    const juce::ScopedLock lock (stateLock);
    state.setProperty (presetNameProperty, name, undo);
}

void PresetState::refreshPresetName (const juce::ValueTree& tree)
{
    const auto name = tree.getProperty (presetNameProperty, "INIT").toString();
    const juce::ScopedLock lock (nameLock);
    currentPresetName = name;
}

bool PresetState::applyPresetTree (juce::UndoManager* undo, const juce::ValueTree& tree, const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    if (! isValidPresetTree (tree))
        return false;

    // Edits made before the preset stay their own undo steps.
    flushParameters();
    if (undo != nullptr)
        undo->beginNewTransaction (name == "INIT" ? "Initialise preset" : "Load preset");

    {
        std::optional<GestureUndo::Batch> oneStep;
        if (gestureUndo != nullptr)
            oneStep.emplace (*gestureUndo);
        setParametersFrom (normalisedTree (tree));
    }
    setPresetName (name, undo);
    flushParameters();

    if (undo != nullptr)
        undo->beginNewTransaction();
    return true;
}

bool PresetState::isValidPresetTree (const juce::ValueTree& tree) const
{
    if (! tree.hasType (stateType))
        return false;

    std::unordered_set<juce::String> seenIds;
    for (const auto& child : tree)
    {
        const auto id = child[idProperty].toString();
        if (id.isEmpty() || ! seenIds.insert (id).second || ! child.hasProperty (valueProperty)
            || ! readNumber (child[valueProperty]).has_value())
            return false;
    }
    return true;
}

// One gesture per parameter, so a host recording automation sees each change.
// The tree is a normalised one: it holds every parameter.
void PresetState::setParametersFrom (const juce::ValueTree& tree)
{
    forEachRangedParameter (processor, [&tree] (juce::RangedAudioParameter& parameter)
    {
        const auto child = tree.getChildWithProperty (idProperty, parameter.getParameterID());
        const auto normalised = parameter.convertTo0to1 ((float) (double) child[valueProperty]);
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    });
}

// Writes the parameters' values into the tree.
void PresetState::flushParameters()
{
    copyState();
}

juce::ValueTree PresetState::readPresetFile (const juce::File& file) const
{
    return parameterTreeFrom (parseXmlFile (file));
}

juce::ValueTree PresetState::parameterTreeFrom (std::unique_ptr<juce::XmlElement> xml) const
{
    if (xml == nullptr || ! xml->hasTagName (stateType.toString()))
        return {};

    return releaseLock (juce::ValueTree::fromXml (*xml));
}

juce::ValueTree PresetState::releaseLock (juce::ValueTree tree)
{
    for (auto child : tree)
        if (child[idProperty].toString() == ids::lock)
            child.setProperty (valueProperty, 0.0, nullptr);
    return tree;
}

juce::ValueTree PresetState::normalisedTree (const juce::ValueTree& tree) const
{
    // The first entry of each id counts.
    std::unordered_map<juce::String, juce::var> values;
    for (const auto& child : tree)
        if (child.hasType (paramNode))
            values.emplace (child[idProperty].toString(), child[valueProperty]);

    juce::ValueTree result (stateType);
    if (tree.hasProperty (presetNameProperty))
        if (const auto name = cleanPresetName (tree[presetNameProperty].toString()); name.isNotEmpty())
            result.setProperty (presetNameProperty, name, nullptr);

    forEachRangedParameter (processor, [&] (juce::RangedAudioParameter& parameter)
    {
        const auto found = values.find (parameter.getParameterID());
        const auto number = found != values.end() ? readNumber (found->second) : std::nullopt;
        const auto value = number.has_value() ? heldValue (parameter, *number) : defaultValue (parameter);
        juce::ValueTree child (paramNode);
        child.setProperty (idProperty, parameter.getParameterID(), nullptr);
        child.setProperty (valueProperty, (double) value, nullptr);
        result.appendChild (child, nullptr);
    });
    return result;
}

juce::String PresetState::cleanPresetName (const juce::String& name)
{
    static const auto controlCharacters = []
    {
        juce::String characters;
        for (juce::juce_wchar c = 1; c < 0x20; ++c)
            characters += juce::String::charToString (c);
        return characters + juce::String::charToString (0x7f);
    }();
    return fitToFileSystem (name.removeCharacters (controlCharacters).trim()).trim();
}

// The legal name keeps at most 128 characters, but file systems count bytes:
// 128 characters that take two or three bytes each would be refused, so such a
// name is cut to 128 bytes, at a character boundary.
juce::String PresetState::fitToFileSystem (const juce::String& name)
{
    constexpr size_t maxNameBytes = 128;
    const auto start = name.getCharPointer();
    auto end = start;
    while (! end.isEmpty())
    {
        auto next = end;
        next.getAndAdvance();
        if ((size_t) (next.getAddress() - start.getAddress()) > maxNameBytes)
            break;
        end = next;
    }
    return juce::String (start, end);
}

juce::String PresetState::presetFileName (const juce::String& requestedName)
{
    return cleanPresetName (juce::File::createLegalFileName (requestedName.trim()));
}

juce::Result PresetState::savePreset (const juce::File& folder, const juce::String& requestedName,
                                      const juce::String& extension)
{
    const juce::ScopedLock lock (stateLock);

    const auto name = presetFileName (requestedName);
    if (name.isEmpty())
        return juce::Result::fail ("Enter a preset name.");
    if (name.equalsIgnoreCase ("INIT"))
        return juce::Result::fail ("INIT is the built-in preset. Enter another name.");

    if (folder.createDirectory().failed())
        return juce::Result::fail ("Could not open the preset folder.");

    const auto target = PresetFolders::firstFreeFile (folder, name, extension);
    const auto savedName = target.getFileNameWithoutExtension();
    auto copy = normalisedTree (copyState());
    copy.setProperty (presetNameProperty, savedName, nullptr);

    const auto xml = copy.createXml();
    if (xml == nullptr || ! replaceFileWithText (target, xml->toString()))
        return juce::Result::fail ("Could not save the preset. Check the folder and available disk space.");

    setPresetName (savedName, nullptr);
    return juce::Result::ok();
}

void PresetState::NameListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == presetNameProperty && tree.hasType (owner->stateType))
        owner->refreshPresetName (tree);
}

void PresetState::NameListener::valueTreeRedirected (juce::ValueTree& tree)
{
    if (owner->gestureUndo != nullptr)
        owner->gestureUndo->clearHistory();
    owner->refreshPresetName (tree);
}
} // namespace kelvane
