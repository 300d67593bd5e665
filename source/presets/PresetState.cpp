#include "presets/PresetState.h"
#include "presets/XmlText.h"

#include "presets/ParsedNumber.h"
#include "processor/ParameterLayout.h"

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

bool isPlainNumber (const juce::var& value)
{
    const auto number = parseNumberWithSuffix (value.toString());
    return number.valid && number.suffix.isEmpty();
}
} // namespace

PresetState::PresetState (juce::AudioProcessor& owner, juce::UndoManager* undo, const juce::Identifier& type,
                          ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (owner, undo, type, std::move (layout)),
      stateType (type)
{
    replaceState (treeInParameterOrder());
    state.addListener (&nameListener);
    refreshPresetName (state);
}

PresetState::~PresetState()
{
    state.removeListener (&nameListener);
}

// The framework would append the children sorted by ID; saved chunks and
// presets list them in the order the parameters were created instead.
juce::ValueTree PresetState::treeInParameterOrder() const
{
    juce::ValueTree tree (stateType);
    forEachRangedParameter (processor, [&tree] (juce::RangedAudioParameter& parameter)
    {
        juce::ValueTree child (paramNode);
        child.setProperty (idProperty, parameter.getParameterID(), nullptr);
        child.setProperty (valueProperty, parameter.convertFrom0to1 (parameter.getDefaultValue()), nullptr);
        tree.appendChild (child, nullptr);
    });
    return tree;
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

    setParametersFrom (tree);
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

    juce::StringArray seenIds;
    for (const auto& child : tree)
    {
        const auto id = child[idProperty].toString();
        if (id.isEmpty() || seenIds.contains (id) || ! child.hasProperty (valueProperty)
            || ! isPlainNumber (child[valueProperty]))
            return false;
        seenIds.add (id);
    }
    return true;
}

// One gesture per parameter, so a host recording automation sees each change.
void PresetState::setParametersFrom (const juce::ValueTree& tree)
{
    forEachRangedParameter (processor, [&tree] (juce::RangedAudioParameter& parameter)
    {
        const auto child = tree.getChildWithProperty (idProperty, parameter.getParameterID());
        const auto normalised = child.isValid() ? parameter.convertTo0to1 ((float) (double) child[valueProperty])
                                                : parameter.getDefaultValue();
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    });
}

// Writes the parameters' values into the tree, through the undo manager.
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

    auto tree = juce::ValueTree::fromXml (*xml);
    releaseLock (tree);
    return tree;
}

void PresetState::releaseLock (juce::ValueTree& tree)
{
    auto lockChild = tree.getChildWithProperty (idProperty, ids::lock);
    if (lockChild.isValid())
        lockChild.setProperty (valueProperty, 0, nullptr);
}

// The legal name keeps at most 128 characters, but file systems count bytes:
// 128 characters that take two or three bytes each would be refused, so such a
// name is cut to 128 bytes, at a character boundary.
juce::String PresetState::fitToFileSystem (juce::String name)
{
    constexpr size_t maxNameBytes = 128;
    while (name.getNumBytesAsUTF8() > maxNameBytes)
        name = name.dropLastCharacters (1);
    return name;
}

juce::String PresetState::presetFileName (const juce::String& requestedName)
{
    return fitToFileSystem (juce::File::createLegalFileName (requestedName.trim()));
}

juce::Result PresetState::savePreset (const juce::File& folder, const juce::String& requestedName,
                                      const juce::String& extension)
{
    const juce::ScopedLock lock (stateLock);

    const auto name = presetFileName (requestedName);
    if (name.isEmpty())
        return juce::Result::fail ("Enter a preset name.");

    if (folder.createDirectory().failed())
        return juce::Result::fail ("Could not open the preset folder.");

    const auto target = folder.getChildFile (name + extension).getNonexistentSibling();

    const auto savedName = target.getFileNameWithoutExtension();
    auto copy = copyState();
    copy.setProperty (presetNameProperty, savedName, nullptr);

    // Written to a temporary file beside the target, then moved over it, so a
    // failed save never leaves a half-written preset.
    const auto xml = copy.createXml();
    if (xml == nullptr || ! xml->writeTo (target))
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
    owner->refreshPresetName (tree);
}
} // namespace kelvane
