// Renders every look of the product to PNG files so they can be inspected.
//   kelvane-gallery --out DIR [--only NAME]

#include "GalleryPage.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // The initialiser must stay alive for the whole run, since the pages render images and fonts
    // through the framework.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile ("gallery");
    juce::String only;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--out" && i + 1 < argc)
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else
        {
            std::cerr << "usage: kelvane-gallery [--out DIR] [--only NAME]\n";
            return 2;
        }
    }

    if (! folder.createDirectory())
    {
        std::cerr << "kelvane-gallery: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int rendered = 0;
    for (auto* page : GalleryPage::all())
    {
        if (only.isNotEmpty() && only != page->name)
            continue;

        try
        {
            page->render (folder);
            ++rendered;
            std::cout << page->name << "\n";
        }
        catch (const std::exception& e)
        {
            std::cerr << "kelvane-gallery: " << page->name << ": " << e.what() << "\n";
            // The first failing page ends the whole run, so later pages are not rendered.
            return 1;
        }
    }

    std::cout << rendered << " pages in " << folder.getFullPathName() << "\n";
    return rendered > 0 ? 0 : 1;
}
