// kelvane-lv2-describe BUNDLE: completes and corrects the Turtle that the
// framework's LV2 wrapper writes into an LV2 bundle, so that it passes validation
// against LV2's own definitions and tells hosts what the VST3 module tells them.
// Run after the wrapper has written the bundle.
//
// What the wrapper gets wrong or leaves out:
// - scale points of choices and switches carry normalised values (0, 0.1, 0.2 ...)
//   although hosts send and receive values in the parameter's own range (the
//   choice's index), so a host's menu would set the wrong choice;
// - no parameter has its unit;
// - the plug-in's class is the generic one, not a delay;
// - the plug-in is not declared a project although it has a maintainer and a release;
// - an empty vendor e-mail becomes a link to the description file itself;
// - the sidechain's audio ports are marked optional to connect, but the wrapper
//   reads every audio input it has, so a host that left them unconnected would
//   crash it; hosts give unconnected inputs silence instead;
// - the program property its manifest uses is not defined;
// - its editor lists a feature as extension data and extension data as a feature.
// Parameters keep the port properties that mark choices and switches: the
// LV2 defines them for ports only, but hosts (the framework's own among
// them) read them on parameters too.

#include "processor/DelayProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <regex>

namespace
{
struct DescriptionError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The wrapper's text is edited in place; text that is no longer where it was
// expected stops the build rather than leaving a description half corrected.
void replaceOnce (std::string& text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    if (at == std::string::npos)
        throw DescriptionError ("the wrapper's description no longer contains '" + from + "'");
    text.replace (at, from.size(), to);
}

// Our unit labels and the LV2 units vocabulary's names for them.
std::string lv2UnitFor (const juce::RangedAudioParameter& parameter)
{
    static const std::pair<const char*, const char*> units[] = {
        { "ms", "ms" }, { "Hz", "hz" }, { "dB", "db" }, { "%", "pc" }, { "oct", "oct" }
    };
    for (const auto& [ours, lv2] : units)
        if (parameter.getLabel() == ours)
            return lv2;
    throw DescriptionError ("no LV2 unit for the label '" + parameter.getLabel().toStdString() + "' of "
                            + parameter.getParameterID().toStdString());
}

// Rewrites the scale points of one parameter's block, in the order the wrapper
// wrote them, with the values the parameter takes in its own range.
void putScalePointsInRange (std::string& turtle, const juce::RangedAudioParameter& parameter)
{
    const auto id = parameter.getParameterID().toStdString();
    const auto begin = turtle.find ("\nplug:" + id + "\n");
    if (begin == std::string::npos)
        throw DescriptionError ("the description has no parameter " + id);
    const auto end = turtle.find (" .\n", begin);
    const auto block = turtle.substr (begin, end - begin);

    static const std::regex value (R"(rdf:value [-0-9.e]+ ;)");
    const auto steps = parameter.getNumSteps();
    std::string rewritten;
    int index = 0;
    auto last = block.cbegin();
    for (std::sregex_iterator it (block.cbegin(), block.cend(), value), done; it != done; ++it, ++index)
    {
        const auto inRange = parameter.convertFrom0to1 ((float) index / (float) (steps - 1));
        rewritten.append (last, (*it)[0].first).append ("rdf:value " + juce::String (inRange).toStdString() + " ;");
        last = (*it)[0].second;
    }
    if (index != steps)
        throw DescriptionError ("the description lists " + std::to_string (index) + " scale points for " + id);
    rewritten.append (last, block.cend());
    turtle.replace (begin, block.size(), rewritten);
}

// The plug-in's URI, from the prefix the wrapper declares for its parameters.
std::string pluginUri (const std::string& turtle)
{
    static const std::regex prefix (R"(@prefix plug:\s+<(.+):> \.)");
    std::smatch match;
    if (! std::regex_search (turtle, match, prefix))
        throw DescriptionError ("the description declares no prefix for the plug-in's parameters");
    return match[1];
}

void correctPlugin (std::string& turtle)
{
    const DelayProcessor processor;
    auto additions = std::string ("\nplug:Program a rdf:Property ;\n\trdfs:label \"program\" .\n");
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        if (ranged.isDiscrete())
            putScalePointsInRange (turtle, ranged);
        if (ranged.getLabel().isNotEmpty())
            additions += "plug:" + ranged.getParameterID().toStdString() + " units:unit units:" + lv2UnitFor (ranged) + " .\n";
    }

    if (turtle.find (additions) != std::string::npos)
        return; // corrected before
    const auto subject = "<" + pluginUri (turtle) + ">\n";
    replaceOnce (turtle, subject + "\tui:ui", subject + "\ta lv2:DelayPlugin , doap:Project ;\n\tui:ui");
    replaceOnce (turtle, "\t\tfoaf:mbox <> ;\n", "");
    for (int sidechainChannel = 0; sidechainChannel < 2; ++sidechainChannel)
        replaceOnce (turtle, "\t\tlv2:portProperty lv2:connectionOptional ;\n", "");
    turtle += additions;
}

void correctEditor (std::string& turtle)
{
    if (turtle.find ("ui:idleInterface ,\n\t\topts:interface ,\n\t\tui:noUserResize") == std::string::npos)
        return; // corrected before
    replaceOnce (turtle, "\t\tui:noUserResize ,\n", "");
    replaceOnce (turtle, "\t\tui:resize ,\n\t\topts:interface ,\n", "\t\tui:resize ,\n");
}

void rewrite (const juce::File& file, void (*correct) (std::string&))
{
    auto turtle = file.loadFileAsString().toStdString();
    if (turtle.empty())
        throw DescriptionError ("cannot read " + file.getFullPathName().toStdString());
    correct (turtle);
    if (! file.replaceWithText (turtle))
        throw DescriptionError ("cannot write " + file.getFullPathName().toStdString());
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kelvane-lv2-describe BUNDLE\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    try
    {
        rewrite (bundle.getChildFile ("dsp.ttl"), correctPlugin);
        rewrite (bundle.getChildFile ("ui.ttl"), correctEditor);
    }
    catch (const std::exception& e)
    {
        std::cerr << "kelvane-lv2-describe: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
