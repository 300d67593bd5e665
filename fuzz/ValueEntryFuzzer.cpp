// Text typed into the value-entry field, for every parameter that takes
// typed values: the answer is NaN (refused) or a normalised value in 0..1.
// A text field only ever holds valid UTF-8, so other bytes are not text here.

#include "FuzzSupport.h"

#include "editor/ValueText.h"
#include "presets/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! kelvane::isStrictUtf8 (reinterpret_cast<const char*> (data), size))
        return 0;
    auto& processor = fuzzedProcessor();
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
            continue;
        const float v = kelvane::textToNormalisedValue (*ranged, text);
        if (! std::isnan (v) && ! (v >= 0.0f && v <= 1.0f))
            __builtin_trap();
    }
    return 0;
}
