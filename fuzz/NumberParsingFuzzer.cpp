// Numbers typed with units: whatever the text, a valid result is a finite
// value with a trimmed, lower-case suffix.

#include "presets/ParsedNumber.h"
#include "presets/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Typed text and preset values reach the parser as valid UTF-8 only.
    if (! kelvane::isStrictUtf8 (reinterpret_cast<const char*> (data), size))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto parsed = kelvane::parseNumberWithSuffix (text);

    if (parsed.valid && ! std::isfinite (parsed.value))
        __builtin_trap();
    if (parsed.suffix != parsed.suffix.trim() || parsed.suffix != parsed.suffix.toLowerCase())
        __builtin_trap();
    // Invalid means no number at all (0, no suffix) or one too large to be finite.
    if (! parsed.valid && std::isfinite (parsed.value) && (parsed.value != 0.0 || parsed.suffix.isNotEmpty()))
        __builtin_trap();
    return 0;
}
