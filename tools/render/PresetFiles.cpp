/*
 * Reads, lists, checks and saves presets by building a short-lived DelayProcessor for each call
 * and letting it do the work on state chunks. Presets are matched by file name without extension,
 * ignoring case, through fileNamed, and every refusal is thrown as a UsageError or RenderError
 * carrying the quoted path or name.
 */
#include "PresetFiles.h"

#include "RenderOptions.h"

#include "processor/DelayProcessor.h"

#include <iomanip>

namespace
{
std::string quoted (const juce::String& text)
{
    return "'" + text.toStdString() + "'";
}

juce::File fileNamed (const juce::Array<juce::File>& files, const juce::String& name)
{
    // The first file whose name without extension matches, ignoring case, wins; when none does, a
    // default juce::File comes back, which callers compare with juce::File().
    for (const auto& file : files)
        if (file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            return file;
    return {};
}

void checkReadableFile (const juce::File& file, const char* role)
{
    // A folder is reported as a folder, not as missing.
    if (! file.existsAsFile())
        throw UsageError (std::string (role) + " " + quoted (file.getFullPathName()) + (file.isDirectory() ? " is a folder" : " does not exist"));
    if (! file.hasReadAccess())
        throw UsageError (std::string (role) + " " + quoted (file.getFullPathName()) + " is not readable");
}
} // namespace

juce::File findPreset (const juce::String& nameOrFile)
{
    const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    // Any one of these makes the argument a file even when it does not exist: 'presets/Dub' is
    // returned as a path and never looked up by name.
    if (asFile.exists() || nameOrFile.containsChar ('/') || nameOrFile.endsWithIgnoreCase (kelvane::presetExtension))
        return asFile;

    const DelayProcessor processor;
    // Only this lookup trims, so ' Dub ' finds the preset Dub, though the file test above used the
    // untrimmed text.
    const auto found = fileNamed (processor.getPresetFiles(), nameOrFile.trim());
    if (found == juce::File())
        throw UsageError ("no preset named " + quoted (nameOrFile) + " (--list-presets lists them)");
    return found;
}

void listPresets (std::ostream& out)
{
    const DelayProcessor processor;
    const auto user = processor.getUserPresetFolder();
    for (const auto& file : processor.getPresetFiles())
        out << std::left << std::setw (32) << file.getFileNameWithoutExtension() << " "
            << (file.isAChildOf (user) ? "user     " : "factory  ") << file.getParentDirectory().getFullPathName() << "\n";
}

juce::MemoryBlock stateFromPreset (const juce::File& file)
{
    checkReadableFile (file, "preset file");
    DelayProcessor processor;
    // The file is loaded into the processor and its whole state is read back, so the chunk
    // returned is the processor's state, not the file's bytes.
    if (! processor.loadPresetFile (file))
        throw RenderError ("preset file " + quoted (file.getFullPathName()) + " is not a valid Kelvane preset");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::MemoryBlock stateFromFile (const juce::File& file)
{
    checkReadableFile (file, "state file");
    juce::MemoryBlock state;
    if (! file.loadFileAsData (state))
        throw UsageError ("state file " + quoted (file.getFullPathName()) + " cannot be read");

    const DelayProcessor processor;
    // The bytes are returned unchanged; they pass only if they decode as JUCE binary XML that the
    // processor's preset state accepts as a parameter tree.
    if (! processor.presetState.parameterTreeFrom (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())).isValid())
        throw UsageError ("state file " + quoted (file.getFullPathName()) + " is not a saved Kelvane state");
    return state;
}

juce::String checkNewPresetName (const juce::String& requested)
{
    const auto name = kelvane::PresetState::presetFileName (requested);
    if (name.isEmpty())
        throw UsageError ("cannot save preset " + quoted (requested) + ": Enter a preset name.");

    const DelayProcessor processor;
    // Both folders are searched only at their top level, only for files with the preset extension,
    // and matched against the adjusted name ignoring case.
    const auto factory = fileNamed (processor.getFactoryPresetFolder().findChildFiles (juce::File::findFiles, false,
                                                                                        juce::String ("*") + kelvane::presetExtension),
                                    name);
    if (factory != juce::File())
        throw UsageError ("cannot save preset " + quoted (name) + ": it would hide the factory preset "
                           + quoted (factory.getFileNameWithoutExtension()) + "; choose another name");

    const auto user = fileNamed (processor.getUserPresetFolder().findChildFiles (juce::File::findFiles, false,
                                                                                 juce::String ("*") + kelvane::presetExtension),
                                 name);
    if (user != juce::File())
        throw UsageError ("cannot save preset " + quoted (name) + ": a user preset of that name exists ("
                           + user.getFullPathName().toStdString() + "); choose another name or remove it first");
    return name;
}

juce::File savePresetFromState (const juce::MemoryBlock& state, const juce::String& name)
{
    DelayProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());

    const auto result = processor.savePreset (name);
    if (result.failed())
        throw RenderError ("cannot save preset " + quoted (name) + ": " + result.getErrorMessage().toStdString());

    // The path is built from the name the processor holds after saving, not from the argument.
    return processor.getUserPresetFolder().getChildFile (processor.presetState.getPresetName() + kelvane::presetExtension);
}
