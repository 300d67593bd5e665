// kelvane-snapshot: draws the whole editor to a PNG without a display.
//   kelvane-snapshot --out FILE [--size WxH] [--set ID=VALUE]... [--preset FILE] [--lock]

#include "EditorSnapshot.h"
#include "PngFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
const char* const usage = "usage: kelvane-snapshot --out FILE [--size WxH] [--set ID=VALUE]... [--preset FILE] [--lock]";

// Splits at the first "x", ignoring case: "800x600" gives 800 by 600. Without an "x" the height is
// empty and the text is refused; each side must be 1 to 8192.
bool parseSize (const juce::String& text, snapshot::Request& request)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, true), h = text.fromFirstOccurrenceOf ("x", false, true);
    if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty())
        return false;
    request.width = w.getIntValue();
    request.height = h.getIntValue();
    return request.width > 0 && request.height > 0 && request.width <= 8192 && request.height <= 8192;
}

bool parseSetting (const juce::String& text, snapshot::Request& request)
{
    // Splits at the first "=", so "mix = 0.5" gives "mix" and "0.5" and the value may itself
    // contain "=".
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = text.fromFirstOccurrenceOf ("=", false, false).trim();
    if (id.isEmpty() || value.isEmpty() || ! text.containsChar ('='))
        return false;
    request.settings.emplace_back (id, value);
    return true;
}

// Reads the arguments into the request; returns the output file, or an empty file on a usage error.
juce::File parseArguments (const juce::StringArray& args, snapshot::Request& request)
{
    // Stays the default File when --out is never given, which main treats as a usage error;
    // relative paths resolve against the working directory.
    juce::File out;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // An option given last with no value, or any unknown argument, falls through to the usage
        // error. A repeated --out or --preset keeps the last one.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--lock")
            request.lock = true;
        else if (arg == "--out" && hasValue)
            out = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--size" && hasValue && parseSize (args[++i], request))
            continue;
        else if (arg == "--set" && hasValue && parseSetting (args[++i], request))
            continue;
        else if (arg == "--preset" && hasValue)
            request.preset = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else
            return {};
    }
    return out;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // The parent is created first so an output path into a new folder can be written.
    file.getParentDirectory().createDirectory();
    return writePngFile (image, file);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    snapshot::Request request;
    const auto out = parseArguments (args, request);
    // A default File here means the arguments did not parse or lacked --out.
    if (out == juce::File())
    {
        std::cerr << usage << "\n";
        return 2;
    }

    juce::String error;
    const auto image = snapshot::renderEditor (request, error);
    // An invalid image means renderEditor has filled in the error.
    if (! image.isValid())
    {
        std::cerr << "kelvane-snapshot: " << error << "\n";
        return 1;
    }
    if (! writePng (image, out))
    {
        std::cerr << "kelvane-snapshot: cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
