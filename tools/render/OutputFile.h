#pragma once

#include "RenderOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

// Everything the tool writes goes through here, so that no file of the
// user's is ever harmed: a regular file is written beside itself and renamed
// into place only once complete (keeping its mode, and its owner where
// allowed); a symbolic link is written through to its target; a device, a
// FIFO or standard output is written to directly once the whole result is
// ready. An unfinished temporary file is removed on every way out, signals
// included.
class OutputFile
{
public:
    // Checks the destination before anything is read or rendered: a folder,
    // a missing or read-only folder and a read-only file are UsageErrors.
    OutputFile (const AudioPath& path, const char* role);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    // Removes temporary files left by a signal; call once, early in main.
    static void removeTemporariesOnSignals();

    // The file written in the end: symbolic links followed.
    const juce::File& target() const { return destination; }
    juce::String describe() const;
    // Extension of the path as given (a link's name decides the format, not its target's).
    juce::String extension() const { return givenExtension; }
    bool isStream() const { return stream; }

    // Whether the two name the same file, or one of them does not exist yet
    // but the other would become it.
    bool sameFileAs (const OutputFile& other) const;
    bool sameFileAs (const juce::File& existing) const;

    // A new, empty temporary file to write the result into; its descriptor,
    // owned by this object.
    int openTemporary();
    // Puts the finished result in place. Throws RenderError on failure, with
    // the destination untouched.
    void commit();

private:
    void discardTemporary();
    void copyTemporaryToStream();

    const char* role;
    juce::File destination;
    juce::String givenExtension;
    bool stream = false, standardOutput = false, exists = false;
    std::optional<std::pair<dev_t, ino_t>> identity;
    int descriptor = -1;
    juce::File temporary; // empty once committed or for an unlinked spool
};

// Writes a small file (state chunk, picture) through an OutputFile.
void writeWholeFile (OutputFile& output, const juce::MemoryBlock& data);
