// kelvane-lv2-describe BUNDLE: completes and corrects the Turtle that the
// framework's LV2 wrapper writes into an LV2 bundle, so that it passes validation
// against LV2's own definitions and tells hosts what the VST3 module tells them.
// Run after the wrapper has written the bundle.
//
// What the wrapper gets wrong or leaves out:
// - no parameter's port has its unit;
// - the plug-in's class is the generic one, not a delay;
// - the plug-in is not declared a project although it has a maintainer and a release;
// - an empty vendor e-mail becomes a link to the description file itself;
// - the sidechain's audio ports are marked optional to connect, but the wrapper
//   reads every audio input it has, so a host that left them unconnected would
//   crash it; hosts give unconnected inputs silence instead;
// - the program property its manifest uses is not defined;
// - its editor lists a feature as extension data and extension data as a feature.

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

// The plug-in's URI, from the prefix the wrapper declares for its own names.
std::string pluginUri (const std::string& turtle)
{
    static const std::regex prefix (R"(@prefix plug:\s+<(.+):> \.)");
    std::smatch match;
    if (! std::regex_search (turtle, match, prefix))
        throw DescriptionError ("the description declares no prefix for the plug-in's own names");
    return match[1];
}

void correctPlugin (std::string& turtle)
{
    const auto subject = "<" + pluginUri (turtle) + ">\n";
    const auto delayClass = subject + "\ta lv2:DelayPlugin , doap:Project ;\n";
    if (turtle.find (delayClass) != std::string::npos)
        return; // corrected before
    replaceOnce (turtle, subject + "\tui:ui", delayClass + "\tui:ui");
    replaceOnce (turtle, "\t\tfoaf:mbox <> ;\n", "");
    for (int sidechainChannel = 0; sidechainChannel < 2; ++sidechainChannel)
        replaceOnce (turtle, "\t\tlv2:portProperty lv2:connectionOptional ;\n", "");

    const DelayProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        if (ranged.getLabel().isEmpty())
            continue;
        const auto symbol = "\t\tlv2:symbol \"" + ranged.getParameterID().toStdString() + "\" ;\n";
        replaceOnce (turtle, symbol, symbol + "\t\tunits:unit units:" + lv2UnitFor (ranged) + " ;\n");
    }
    turtle += "\nplug:Program a rdf:Property ;\n\trdfs:label \"program\" .\n";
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
