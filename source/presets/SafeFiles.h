#pragma once

#include <juce_core/juce_core.h>

namespace kelvane
{
// Host state and preset files never exceed this many bytes of text, read or written.
inline constexpr size_t maxTextBytes = 1 << 20;

// A regular file (after following links) of at most maxTextBytes: anything else
// in a preset folder (a FIFO, a device, a huge file) is never opened.
bool isRegularFileWithinLimit (const juce::File& file);

// Writes every byte to the descriptor, carrying on after interrupted or short
// writes; false when the system refuses one.
bool writeAll (int fd, const char* data, size_t size);

// The whole file, read without blocking and never more than maxTextBytes; false
// for anything but a regular file within the limit, or when reading fails.
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes);

// Writes the text to a temporary file beside the target, checking every write
// and the close, then renames it over the target. On failure the temporary file
// is removed and the target is left as it was.
bool replaceFileWithText (const juce::File& target, const juce::String& text);
} // namespace kelvane
