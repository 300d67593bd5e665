// Host-saved state chunks: arbitrary bytes, and arbitrary XML text wrapped
// the way hosts hand chunks back.

#include "FuzzSupport.h"
#include "presets/XmlText.h"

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

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    processOneBlock (processor);
    return 0;
}
