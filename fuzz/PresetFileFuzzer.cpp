// Preset files, through reading, validation and applying. A preset that loads
// saves as one that loads to the same values and then saves again byte for byte.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = juce::File::createTempFile (".kelvanepreset");
    static const auto folder = [] {
        auto f = juce::File::createTempFile ("presets");
        f.createDirectory();
        return f;
    }();
    auto& processor = fuzzedProcessor();
    processor.presetState.presetFolders = kelvane::PresetFolders (folder, folder.getChildFile ("factory"));

    if (! file.replaceWithData (data, size))
        return 0;

    if (processor.loadPresetFile (file))
    {
        const auto values = parameterValues (processor);
        const auto saved = folder.getChildFile ("Fuzzed.kelvanepreset");
        if (processor.savePreset ("Fuzzed").failed())
            __builtin_trap();
        const auto text = saved.loadFileAsString();
        const bool loadsAgain = processor.loadPresetFile (saved) && parameterValues (processor) == values;
        saved.deleteFile();
        if (! loadsAgain || processor.savePreset ("Fuzzed").failed() || saved.loadFileAsString() != text)
            __builtin_trap();
        saved.deleteFile();
        processor.undoManager.undo();
        processor.undoManager.undo();
    }
    processor.undoManager.clearUndoHistory();
    processOneBlock (processor);
    return 0;
}
