#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kelvane
{
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. The
// framework's own check lets those through, and its strings then write past
// their buffers.
bool isStrictUtf8 (const char* text, size_t numBytes);

// Parses XML from bytes that came from outside (a host's state chunk, a preset
// file). The framework's parser reads past the end of text that is not valid
// UTF-8, so such text is refused here before it gets there.
std::unique_ptr<juce::XmlElement> parseXmlText (const void* data, size_t numBytes);

// The same for a whole file (a regular file within the size limit, see
// SafeFiles.h); a leading UTF-8 byte-order mark is allowed.
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

// The framework's state-chunk wrapper ("VC2!", the text length, the text),
// read with the same validation.
constexpr juce::uint32 stateChunkMagic = 0x21324356;
std::unique_ptr<juce::XmlElement> parseXmlChunk (const void* data, int sizeInBytes);
} // namespace kelvane
