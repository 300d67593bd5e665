// Numbers typed with units: whatever the text, a result is either invalid or
// a finite value with a trimmed, lower-case suffix.

#include "presets/ParsedNumber.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto parsed = kelvane::parseNumberWithSuffix (text);

    if (parsed.valid && ! std::isfinite (parsed.value))
        __builtin_trap();
    if (parsed.suffix != parsed.suffix.trim() || parsed.suffix != parsed.suffix.toLowerCase())
        __builtin_trap();
    if (! parsed.valid && (parsed.value != 0.0 || parsed.suffix.isNotEmpty()))
        __builtin_trap();
    return 0;
}
