/*
 * Turns embedded SVG text into outlines and drawables: the four lettering paths are parsed once
 * and cached, icon outlines are parsed on each call, and the switch thumb's gradient stops are
 * recoloured by plain text replacement before parsing.
 */
#include "look/VectorIcons.h"

#include "look/LetteringSvg.h"
#include "look/ResourceLoading.h"

namespace kelvane
{
namespace
{
    juce::Path outlineOf (const juce::String& text)
    {
        // Text that yields no drawable gives an empty path.
        if (auto drawable = drawableFromSvgText (text))
            return drawable->getOutlineAsPath();
        return {};
    }

    // Lightest first; applied from the last row up.
    constexpr std::pair<const char*, const char*> darkening[] {
        { "FFFFFF", "787878" },
        { "F6F6F6", "747474" },
        { "C8C8C8", "5E5E5E" },
        { "9D9D9D", "4A4A4A" },
        { "777777", "383838" },
        { "575757", "292929" },
        { "3B3B3B", "1C1C1C" },
        { "252525", "111111" },
        { "141414", "090909" },
        { "090909", "040404" },
        { "020202", "010101" },
    };
} // namespace

const std::array<juce::Path, 4>& vectorLetterings()
{
    // The lambda runs once, on the first call, and C++ makes that static's initialisation
    // thread-safe.
    static const auto letterings = []
    {
        std::array<juce::Path, 4> paths;
        for (size_t i = 0; i < paths.size(); ++i)
            paths[i] = outlineOf (lettering::svgTexts[i]);
        return paths;
    }();
    return letterings;
}

juce::Path iconPathFromSvg (const void* data, size_t size)
{
    return outlineOf (svgText (data, size));
}

juce::String darkenSwitchSvg (juce::String svg)
{
    const juce::String prefix ("stop-color:#");
    // For example, the row whose output is "090909" runs after the row that replaces "090909", so
    // that output is not darkened a second time.
    for (auto row = std::rbegin (darkening); row != std::rend (darkening); ++row)
        svg = svg.replace (prefix + row->first, prefix + row->second);
    return svg;
}

std::unique_ptr<juce::Drawable> darkenedSwitchDrawable (const void* data, size_t size)
{
    return drawableFromSvgText (darkenSwitchSvg (svgText (data, size)));
}
} // namespace kelvane
