// kelvane-snapshot as users run it: every parameter at either end of its
// range, at the two window sizes the editor opens and grows to.

#include "ScratchFolder.h"

#include "processor/DelayProcessor.h"

#include <gtest/gtest.h>

namespace
{
// --set arguments putting every parameter at its lowest or its highest value, in its own units.
juce::StringArray settingsAtEnd (bool highest)
{
    // A processor is built only to enumerate its parameters and their ranges.
    DelayProcessor processor;
    juce::StringArray args;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // The lock parameter and any parameter without a range are left unset.
        if (ranged == nullptr || ranged->paramID == "lock")
            continue;
        const auto& range = ranged->getNormalisableRange();
        const float value = highest ? range.end : range.start;
        // Bools become "on" or "off" and choices their rounded index; anything else is written as
        // the range's end value. For example, the highest setting of a 0 to 100 parameter becomes
        // "--set id=100".
        const auto text = dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr ? juce::String (value > 0.5f ? "on" : "off")
                        : dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr ? juce::String (juce::roundToInt (value))
                        : juce::String (value);
        args.addArray ({ "--set", ranged->paramID + "=" + text });
    }
    return args;
}
} // namespace

TEST (SnapshotTool, DrawsTheEditorWithEveryParameterAtEitherEndOfItsRange)
{
    const auto folder = uniqueScratchFolder ("kelvane-snapshot-test");
    folder.createDirectory();
    // The highest settings are drawn at 594 by 548 and the lowest at 1188 by 1097.
    for (const auto& [highest, width, height] : { std::tuple { true, 594, 548 }, std::tuple { false, 1188, 1097 } })
    {
        // Both runs write the same file; the second overwrites the first.
        const auto out = folder.getChildFile ("editor.png");
        juce::StringArray command { KELVANE_SNAPSHOT_PATH, "--out", out.getFullPathName(), "--size",
                                    juce::String (width) + "x" + juce::String (height) };
        command.addArray (settingsAtEnd (highest));

        juce::ChildProcess tool;
        ASSERT_TRUE (tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // Captured so a failing run prints the tool's output along with its command line.
        const auto output = tool.readAllProcessOutput();
        ASSERT_TRUE (tool.waitForProcessToFinish (60000));
        ASSERT_EQ (tool.getExitCode(), 0u) << command.joinIntoString (" ") << "\n" << output;

        // An unreadable or missing file gives an invalid image of zero size, which fails both size
        // checks.
        const auto picture = juce::ImageFileFormat::loadFrom (out);
        EXPECT_EQ (picture.getWidth(), width);
        EXPECT_EQ (picture.getHeight(), height);
    }
    folder.deleteRecursively();
}
