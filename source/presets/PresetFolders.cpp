/*
 * Finds the per-user and machine-wide preset folders, lists the preset files in both, and picks a
 * file name that does not clash for a new preset. getPresetFiles scans the user folder before the
 * factory folder and keeps the first file of each name (ignoring case), so a user preset hides a
 * factory preset of the same name. getUserFolder creates its folder on each call. firstFreeFile is
 * static and looks only at what is in the folder at the moment it is called.
 */
#include "presets/PresetFolders.h"
#include "presets/SafeFiles.h"

#include <algorithm>

namespace kelvane
{
namespace
{
juce::File productFolder (juce::File::SpecialLocationType location)
{
    return juce::File::getSpecialLocation (location).getChildFile ("Quendra").getChildFile ("Kelvane");
}
} // namespace

// Delegates to the two-folder constructor: user presets go under the per-user application data
// directory, factory presets under the machine-wide one.
PresetFolders::PresetFolders()
    : PresetFolders (productFolder (juce::File::userApplicationDataDirectory).getChildFile ("Presets"),
                     productFolder (juce::File::commonApplicationDataDirectory).getChildFile ("Factory Presets"))
{
}

PresetFolders::PresetFolders (juce::File userFolder, juce::File factoryFolder)
    : user (std::move (userFolder)), factory (std::move (factoryFolder))
{
}

juce::File PresetFolders::getUserFolder() const
{
    user.createDirectory();
    return user;
}

juce::File PresetFolders::getFactoryFolder() const
{
    return factory;
}

juce::Array<juce::File> PresetFolders::getPresetFiles() const
{
    juce::Array<juce::File> files;
    juce::StringArray names;
    // The order matters: user names reach `names` first, so a factory file with the same name is
    // skipped.
    for (const auto& folder : { getUserFolder(), getFactoryFolder() })
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
        {
            const auto name = file.getFileNameWithoutExtension();
            // A user file that is not regular or is over the size limit never records its name, so
            // a factory preset of that name still shows.
            if (names.contains (name, true) || ! isRegularFileWithinLimit (file))
                continue;
            names.add (name);
            files.add (file);
        }
    }

    // The names are already unique ignoring case and share one extension, so this order is fully
    // determined.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    return files;
}

// Numbered the framework's way ("Name(2)", a bracketed number counting on), but
// a name counts as taken when any file of the folder has it ignoring case:
// "warm" and "Warm" are one preset, on every file system.
juce::File PresetFolders::firstFreeFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    juce::StringArray taken;
    // Directories count as well, so a folder that happens to have the file's name also blocks it.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        taken.add (entry.getFile().getFileName().toLowerCase());
    const auto isFree = [&taken, &extension] (const juce::String& candidate)
    { return ! taken.contains ((candidate + extension).toLowerCase()); };

    if (isFree (name))
        return folder.getChildFile (name + extension);

    auto base = name;
    int number = 1;
    const auto open = name.lastIndexOfChar ('('), close = name.lastIndexOfChar (')');
    // "Warm(3)" taken gives base "Warm" and number 3. A plain "Warm" keeps number 1. Because open
    // must be above 0, a name such as "(3)" keeps its bracket in the base and becomes "(3)(2)".
    if (name.endsWithChar (')') && open > 0 && close > open && name.substring (open + 1, close).containsOnly ("0123456789"))
    {
        number = name.substring (open + 1, close).getIntValue();
        base = name.substring (0, open);
    }

    juce::String candidate;
    // Pre-increment, so an unnumbered name first tries "(2)" and "Warm(3)" first tries "Warm(4)".
    do
        candidate = base + "(" + juce::String (++number) + ")";
    while (! isFree (candidate));
    return folder.getChildFile (candidate + extension);
}
} // namespace kelvane
