#pragma once

#include <juce_core/juce_core.h>

namespace kelvane
{
inline constexpr const char* presetExtension = ".kelvanepreset";

// The two folders preset files live in: the user's own, which the plug-in
// writes, and the machine-wide factory folder the installer fills. The plug-in
// always uses the standard locations; tests construct it with folders of their
// own so that nothing outside a temporary folder is touched.
class PresetFolders
{
public:
    PresetFolders();
    PresetFolders (juce::File userFolder, juce::File factoryFolder);

    // Created whenever it is asked for; a failure shows later, when saving.
    juce::File getUserFolder() const;
    // Never created: only the installer puts it there.
    juce::File getFactoryFolder() const;

    // User presets hide factory presets of the same name (ignoring case); the
    // result is sorted by file name, ignoring case. Only regular files within
    // the size limit are listed.
    juce::Array<juce::File> getPresetFiles() const;

    // The file a preset saved under the name goes to: the name itself when no
    // file in the folder has it (ignoring case), otherwise the first free
    // numbered name.
    static juce::File firstFreeFile (const juce::File& folder, const juce::String& name, const juce::String& extension);

private:
    juce::File user;
    juce::File factory;
};
} // namespace kelvane
