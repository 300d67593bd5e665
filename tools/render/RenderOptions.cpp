#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace
{
juce::File fileArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

ParameterSetting parseSetting (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');
    if (equals <= 0 || equals == text.length() - 1)
        throw UsageError ("expected ID=VALUE, got '" + text.toStdString() + "'");

    return { text.substring (0, equals).trim(), text.substring (equals + 1).trim() };
}

double parseRange (const juce::String& text, const juce::String& what, double low, double high)
{
    const auto value = parseNumber (text, what);
    if (value < low || value > high)
        throw UsageError (what.toStdString() + " must be between " + juce::String (low).toStdString() + " and "
                          + juce::String (high).toStdString() + ", got " + text.toStdString());
    return value;
}

class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& argsIn) : args (argsIn) {}

    bool more() const { return index < args.size(); }
    juce::String next() { return args[index++]; }

    juce::String valueFor (const juce::String& option)
    {
        if (! more())
            throw UsageError (option.toStdString() + " needs a value");
        return next();
    }

private:
    const juce::StringArray& args;
    int index = 0;
};

void checkCombination (const RenderOptions& options)
{
    if (options.demo && options.input.has_value())
        throw UsageError ("use either --in FILE or --demo, not both");
    if (options.rendersAudio() && ! options.output.has_value())
        throw UsageError ("--out FILE is required when rendering");
    if (! options.rendersAudio() && options.output.has_value())
        throw UsageError ("--out needs audio to render: give --in FILE or --demo");
    if (options.editorSize.has_value() && ! options.editorSnapshot.has_value())
        throw UsageError ("--editor-size needs --editor-snapshot FILE");
    if (! options.info && ! options.rendersAudio() && ! options.stateOut.has_value()
        && ! options.savePresetName.has_value() && ! options.editorSnapshot.has_value())
        throw UsageError ("nothing to do: give --info, or --in FILE / --demo with --out FILE");
}
WindowSize parseWindowSize (const juce::String& text)
{
    const auto x = text.indexOfChar ('x');
    if (x < 0)
        throw UsageError ("--editor-size must be WIDTHxHEIGHT, got '" + text.toStdString() + "'");
    return { (int) parseRange (text.substring (0, x), "--editor-size width", 100.0, 8192.0),
             (int) parseRange (text.substring (x + 1), "--editor-size height", 100.0, 8192.0) };
}
} // namespace

double parseNumber (const juce::String& text, const juce::String& what)
{
    const auto trimmed = text.trim();
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        throw UsageError (what.toStdString() + " must be a number, got '" + text.toStdString() + "'");
    return value;
}

RenderOptions parseRenderOptions (const juce::StringArray& args)
{
    RenderOptions options;
    ArgumentReader reader (args);

    while (reader.more())
    {
        const auto option = reader.next();

        if (option == "--info")
            options.info = true;
        else if (option == "--demo")
            options.demo = true;
        else if (option == "--plugin")
            options.plugin = fileArgument (reader.valueFor (option));
        else if (option == "--in")
            options.input = fileArgument (reader.valueFor (option));
        else if (option == "--out")
            options.output = fileArgument (reader.valueFor (option));
        else if (option == "--dry-out")
            options.dryOutput = fileArgument (reader.valueFor (option));
        else if (option == "--sidechain")
            options.sidechain = fileArgument (reader.valueFor (option));
        else if (option == "--state-in")
            options.stateIn = fileArgument (reader.valueFor (option));
        else if (option == "--state-out")
            options.stateOut = fileArgument (reader.valueFor (option));
        else if (option == "--preset")
            options.preset = fileArgument (reader.valueFor (option));
        else if (option == "--editor-snapshot")
            options.editorSnapshot = fileArgument (reader.valueFor (option));
        else if (option == "--editor-size")
            options.editorSize = parseWindowSize (reader.valueFor (option));
        else if (option == "--save-preset")
            options.savePresetName = reader.valueFor (option);
        else if (option == "--rate")
            options.rate = parseRange (reader.valueFor (option), "--rate", 8000.0, 384000.0);
        else if (option == "--block")
        {
            const auto text = reader.valueFor (option);
            const auto block = parseRange (text, "--block", 1.0, 65536.0);
            if (block != std::floor (block))
                throw UsageError ("--block must be a whole number of samples, got " + text.toStdString());
            options.blockSize = (int) block;
        }
        else if (option == "--tempo")
            options.tempo = parseRange (reader.valueFor (option), "--tempo", 1.0, 999.0);
        else if (option == "--tail")
        {
            const auto text = reader.valueFor (option);
            if (text != "auto")
                options.tailSeconds = parseRange (text, "--tail", 0.0, 3600.0);
        }
        else if (option == "--set")
            options.settings.push_back (parseSetting (reader.valueFor (option)));
        else if (option == "--at")
        {
            const auto seconds = parseRange (reader.valueFor (option), "--at time in seconds", 0.0, 86400.0);
            options.timedSettings.push_back ({ seconds, parseSetting (reader.valueFor ("--at SECONDS")) });
        }
        else if (option == "--help" || option == "-h")
            throw UsageError (renderUsage());
        else
            throw UsageError ("unknown option '" + option.toStdString() + "' (try --help)");
    }

    checkCombination (options);
    return options;
}

const char* renderUsage()
{
    return "usage: kelvane-render [--plugin PATH] --info\n"
           "       kelvane-render [--plugin PATH] (--in FILE.wav | --demo) --out FILE.wav [options]\n"
           "options:\n"
           "  --rate HZ            render sample rate (default: the input's; the demo uses 48000)\n"
           "  --block N            block size in samples (default 512)\n"
           "  --tempo BPM          host tempo reported through the play head (default 120)\n"
           "  --sidechain FILE     WAV fed to the sidechain bus (mono or stereo)\n"
           "  --set ID=VALUE       set a parameter before rendering, in its own units (delayMs=250,\n"
           "                       division=1/4, sync=off, filterType=LP)\n"
           "  --at SECONDS ID=VALUE  change a parameter at the block containing that time\n"
           "  --tail auto|SECONDS  render time after the input (auto: the plug-in's tail, at most 30 s)\n"
           "  --state-in FILE      restore a saved plug-in state before rendering\n"
           "  --preset FILE        load a .kelvanepreset file before --set (after --state-in)\n"
           "  --state-out FILE     save the plug-in state after rendering\n"
           "  --save-preset NAME   save the state after rendering as a preset in the user preset folder\n"
           "  --dry-out FILE       also write the unprocessed input\n"
           "  --editor-snapshot FILE  open the plug-in's editor in a window after rendering and\n"
           "                       write what the screen shows of it as PNG (needs a display)\n"
           "  --editor-size WxH    ask the hosted editor's window for this size first\n";
}
