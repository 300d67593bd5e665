#pragma once

#include <juce_core/juce_core.h>

// A folder of its own under the temporary directory. ctest runs tests in
// parallel processes, so a name that is merely free when asked for could be
// handed to two of them at once.
inline juce::File uniqueScratchFolder (const juce::String& prefix)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-" + juce::Uuid().toString());
}
