// Preset files, through reading, validation and applying.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File::createTempFile (".kelvanepreset");
    auto& processor = fuzzedProcessor();

    if (! file.replaceWithData (data, size))
        return 0;

    if (processor.loadPresetFile (file))
        processor.undoManager.undo();
    processor.undoManager.clearUndoHistory();
    processOneBlock (processor);
    return 0;
}
