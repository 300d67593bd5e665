// Host-saved state chunks: arbitrary bytes, and arbitrary XML text wrapped
// the way hosts hand chunks back. Whatever was restored saves as a chunk that
// restores to the same values and then saves again byte for byte.

#include "FuzzSupport.h"
#include "presets/XmlText.h"

namespace
{
juce::MemoryBlock saveState (DelayProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return saved;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    if (size > 0 && (data[0] & 1) != 0)
    {
        juce::MemoryOutputStream chunk;
        chunk.writeInt ((int) kelvane::stateChunkMagic);
        chunk.writeInt ((int) size);
        chunk.write (data + 1, size - 1);
        chunk.writeByte (0);
        processor.setStateInformation (chunk.getData(), (int) chunk.getDataSize());
    }
    else
    {
        processor.setStateInformation (data, (int) size);
    }

    const auto saved = saveState (processor);
    const auto values = parameterValues (processor);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    if (parameterValues (processor) != values || saveState (processor) != saved)
        __builtin_trap();
    processOneBlock (processor);
    return 0;
}
