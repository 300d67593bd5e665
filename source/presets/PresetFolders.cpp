#include "presets/PresetFolders.h"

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
    for (const auto& folder : { getUserFolder(), getFactoryFolder() })
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
        {
            const auto name = file.getFileNameWithoutExtension();
            if (names.contains (name, true))
                continue;
            names.add (name);
            files.add (file);
        }
    }

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    return files;
}
} // namespace kelvane
