/*
 * Finds the longest leading run of sign, digits, fraction and exponent, converts that prefix with
 * getDoubleValue and returns the rest as the suffix.
 */
#include "presets/ParsedNumber.h"

#include <cmath>

namespace kelvane
{
namespace
{
using Cursor = juce::String::CharPointerType;

void skipSign (Cursor& p)
{
    if (*p == '+' || *p == '-')
        ++p;
}

int skipDigits (Cursor& p)
{
    int count = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        ++count;
    return count;
}
} // namespace

ParsedNumber parseNumberWithSuffix (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto start = trimmed.getCharPointer();
    auto p = start;

    skipSign (p);
    auto digits = skipDigits (p);
    if (*p == '.')
    {
        ++p;
        digits += skipDigits (p);
    }
    // A lone sign or "." has no digits and comes back invalid.
    if (digits == 0)
        return {};

    // "1e5ms" gives 100000 with the suffix "ms".
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        skipSign (p);
        if (skipDigits (p) == 0)
            return {};
    }

    const auto value = juce::String (start, p).getDoubleValue();
    // Text whose value overflows to infinity comes back invalid.
    return { value, juce::String (p).trim().toLowerCase(), std::isfinite (value) };
}
} // namespace kelvane
