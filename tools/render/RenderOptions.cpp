/*
 * Parses the tool's command line into a RenderOptions in one pass and then checks that the options
 * fit together. An ArgumentReader walks the words in order, and each option that needs a value
 * takes the next word as it. Numbers go through parseNumber and parseRange, paths are resolved
 * against the working directory, and any word that is not a known option is refused. A later
 * occurrence of a single-valued option replaces an earlier one, while --set and --at accumulate in
 * order. Every problem found here is thrown as a UsageError.
 */
#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace
{
double parseRange (const juce::String& text, const juce::String& what, double low, double high)
{
    const auto value = parseNumber (text, what);
    // Both bounds are inclusive: --tempo 999 passes, while 999.5 does not.
    if (value < low || value > high)
        throw UsageError (what.toStdString() + " must be between " + juce::String (low).toStdString() + " and "
                          + juce::String (high).toStdString() + ", got " + text.toStdString());
    return value;
}

juce::File fileArgument (const juce::String& text)
{
    // A relative path is resolved against the working directory at parse time; an absolute path
    // stands as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

AudioPath audioPathArgument (const juce::String& text)
{
    // Only a lone dash means a standard stream, and it leaves the file empty; './-' names a file
    // called '-'.
    if (text == "-")
        return { {}, true };
    return { fileArgument (text), false };
}

int wholeNumber (const juce::String& text, const juce::String& what, double low, double high)
{
    const auto value = parseRange (text, what, low, high);
    // The range is checked before the cast, so the int conversion cannot overflow: '48000.0' and
    // '4.8e4' both pass as 48000, while '44100.5' fails.
    if (value != std::floor (value))
        throw UsageError (what.toStdString() + " must be a whole number, got " + text.toStdString());
    return (int) value;
}

ParameterSetting parseSetting (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');
    // The split is at the first '=': 'division=1/8D' gives division and 1/8D, and 'a=b=c' keeps
    // 'b=c' as the value. An '=' at either end is refused.
    if (equals <= 0 || equals == text.length() - 1)
        throw UsageError ("expected ID=VALUE, got '" + text.toStdString() + "'");

    return { text.substring (0, equals).trim(), text.substring (equals + 1).trim() };
}


class ArgumentReader
{
public:
    explicit ArgumentReader (const juce::StringArray& argsIn) : args (argsIn) {}

    bool more() const { return index < args.size(); }
    juce::String next() { return args[index++]; }

    juce::String valueFor (const juce::String& option)
    {
        // The next word is taken whatever it is, so '--out --quiet' takes '--quiet' as the output
        // path.
        if (! more())
            throw UsageError (option.toStdString() + " needs a value");
        return next();
    }

private:
    // The array is held by reference, so it must outlive the reader, as it does inside
    // parseRenderOptions.
    const juce::StringArray& args;
    int index = 0;
};

void checkCombination (const RenderOptions& options)
{
    // The checks run in this order, and only the first broken rule is reported.
    if (options.demo && options.input.has_value())
        throw UsageError ("use either --in FILE or --demo, not both");
    if (options.rendersAudio() && ! options.output.has_value())
        throw UsageError ("--out FILE is required when rendering");
    if (! options.rendersAudio() && options.output.has_value())
        throw UsageError ("--out needs audio to render: give --in FILE or --demo");
    if (options.editorSize.has_value() && ! options.editorSnapshot.has_value())
        throw UsageError ("--editor-size needs --editor-snapshot FILE");
    if (options.output.has_value() && options.output->standardStream && options.info)
        throw UsageError ("--info prints to standard output, which --out - already uses for audio");
    if (! options.rendersAudio() && (options.dryOutput.has_value() || options.sidechain.has_value()))
        throw UsageError ("--dry-out and --sidechain need audio to render: give --in FILE or --demo");
    // Any one of --list-presets, --state-out, --save-preset or --editor-snapshot on its own is
    // enough to pass this check.
    if (! options.info && ! options.listPresets && ! options.rendersAudio() && ! options.stateOut.has_value()
        && ! options.savePresetName.has_value() && ! options.editorSnapshot.has_value())
        throw UsageError ("nothing to do: give --info, or --in FILE / --demo with --out FILE (try --help)");
}
WindowSize parseWindowSize (const juce::String& text)
{
    // The split is at the first lowercase 'x': '800x600' gives 800 by 600, and 'X' is refused.
    // Each side is truncated rather than required to be whole, so '800.5x600' gives 800.
    const auto x = text.indexOfChar ('x');
    if (x < 0)
        throw UsageError ("--editor-size must be WIDTHxHEIGHT, got '" + text.toStdString() + "'");
    return { (int) parseRange (text.substring (0, x), "--editor-size width", 100.0, 8192.0),
             (int) parseRange (text.substring (x + 1), "--editor-size height", 100.0, 8192.0) };
}
} // namespace

double parseNumber (const juce::String& text, const juce::String& what)
{
    // Surrounding spaces are trimmed, then strtod must use up every remaining character and give a
    // finite value. '12ms', an empty string, 'inf' and 'nan' are refused; '-6' and '1e3' are
    // accepted.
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

        // --bits accepts anything from 8 to 64 here; which sizes actually work is checked only
        // when soundFileFormatFor chooses the output format.
        if (option == "--help" || option == "-h")
            options.help = true;
        else if (option == "--version")
            options.version = true;
        else if (option == "--quiet" || option == "-q")
            options.quiet = true;
        else if (option == "--info")
            options.info = true;
        else if (option == "--list-presets")
            options.listPresets = true;
        else if (option == "--demo")
            options.demo = true;
        else if (option == "--plugin")
            options.plugin = fileArgument (reader.valueFor (option));
        else if (option == "--in")
            options.input = audioPathArgument (reader.valueFor (option));
        else if (option == "--out")
            options.output = audioPathArgument (reader.valueFor (option));
        else if (option == "--dry-out")
            options.dryOutput = fileArgument (reader.valueFor (option));
        else if (option == "--sidechain")
            options.sidechain = fileArgument (reader.valueFor (option));
        else if (option == "--state-in")
            options.stateIn = fileArgument (reader.valueFor (option));
        else if (option == "--state-out")
            options.stateOut = fileArgument (reader.valueFor (option));
        else if (option == "--preset")
            options.preset = reader.valueFor (option);
        else if (option == "--editor-snapshot")
            options.editorSnapshot = fileArgument (reader.valueFor (option));
        else if (option == "--editor-size")
            options.editorSize = parseWindowSize (reader.valueFor (option));
        else if (option == "--save-preset")
            options.savePresetName = reader.valueFor (option);
        else if (option == "--rate")
            options.rate = wholeNumber (reader.valueFor (option), "--rate", 8000.0, 384000.0);
        else if (option == "--bits")
            options.sampleFormat.bits = wholeNumber (reader.valueFor (option), "--bits", 8.0, 64.0);
        else if (option == "--float")
            options.sampleFormat.isFloat = true;
        else if (option == "--block")
            options.blockSize = wholeNumber (reader.valueFor (option), "--block", 1.0, 65536.0);
        else if (option == "--tempo")
            options.tempo = parseRange (reader.valueFor (option), "--tempo", 1.0, 999.0);
        else if (option == "--tail")
        {
            const auto text = reader.valueFor (option);
            // 'auto', in any case, sets nothing, leaving tailSeconds as it stands.
            if (! text.equalsIgnoreCase ("auto"))
                options.tailSeconds = parseRange (text, "--tail", 0.0, 3600.0);
        }
        else if (option == "--set")
            options.settings.push_back (parseSetting (reader.valueFor (option)));
        else if (option == "--at")
        {
            // --at takes two words, the time and then ID=VALUE: '--at 2.5 delayMs=300ms' adds a
            // change at 2.5 s. A missing second word is reported against '--at SECONDS'.
            const auto seconds = parseRange (reader.valueFor (option), "--at time in seconds", 0.0, 86400.0);
            options.timedSettings.push_back ({ seconds, parseSetting (reader.valueFor ("--at SECONDS")) });
        }
        else
            throw UsageError ("unknown option '" + option.toStdString() + "' (try --help)");
    }

    // With --help or --version the combination rules are skipped, so either can stand beside any
    // other options.
    if (! options.help && ! options.version)
        checkCombination (options);
    return options;
}

const char* renderUsage()
{
    // The defaults stated here (block 512, tempo 120, 32-bit float, FLAC at 24 bits) are the ones
    // set by RenderOptions and soundFileFormatFor, so a change to one should be made in both.
    return "usage: kelvane-render [--plugin PATH] --info\n"
           "       kelvane-render [--plugin PATH] (--in FILE | --demo) --out FILE [options]\n"
           "       kelvane-render --list-presets\n"
           "FILE is WAV, AIFF, FLAC, W64 or RF64, chosen by its extension; - is standard input or output (WAV).\n"
           "options:\n"
           "  --rate HZ            render sample rate; the input is resampled (default: the input's; the demo uses 48000)\n"
           "  --bits N             integer samples of 8, 16, 24 or 32 bits (default: 32-bit float; FLAC: 24)\n"
           "  --float              float samples, 32 bits or with --bits 64, 64 bits\n"
           "  --block N            block size in samples (default 512)\n"
           "  --tempo BPM          host tempo reported through the play head (default 120)\n"
           "  --sidechain FILE     audio fed to the sidechain bus (mono or stereo)\n"
           "  --set ID=VALUE       set a parameter before rendering, as typed into the editor\n"
           "                       (delayMs=250ms, filterHz=2k, outGain=-6dB, division=1/8D, sync=off)\n"
           "  --at SECONDS ID=VALUE  change a parameter at the block containing that time\n"
           "  --tail auto|SECONDS  render time after the input (auto: the plug-in's tail, at most 30 s,\n"
           "                       faded out over its last 50 ms when cut)\n"
           "  --state-in FILE      restore a saved plug-in state before rendering\n"
           "  --preset NAME|FILE   load a factory or user preset by name, or a .kelvanepreset file\n"
           "                       (after --state-in, before --set)\n"
           "  --list-presets       list the factory and user presets with their folders\n"
           "  --state-out FILE     save the plug-in state after rendering\n"
           "  --save-preset NAME   save the state after rendering as a new preset in the user preset folder\n"
           "  --dry-out FILE       also write the unprocessed input (at the render rate)\n"
           "  --editor-snapshot FILE  open the plug-in's editor in a window after rendering and\n"
           "                       write what the screen shows of it as PNG (needs a display)\n"
           "  --editor-size WxH    ask the hosted editor's window for this size first\n"
           "  --quiet              no progress bar\n"
           "  --help, --version\n";
}
