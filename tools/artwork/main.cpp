// Paints the product's bitmap artwork into a folder.
//   kelvane-artwork --out DIR
// The output is byte for byte what resources/ holds; after changing the
// painting, run it with --out resources and commit the pictures.

#include "Artwork.h"
#include "PngFile.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc != 3 || juce::String (argv[1]) != "--out")
    {
        std::cerr << "usage: kelvane-artwork --out DIR\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    if (! folder.createDirectory())
    {
        std::cerr << "kelvane-artwork: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const std::pair<const char*, juce::Image (*)()> pictures[] {
        { "lock_natural_amber.png", artwork::makeLockButton },
        { "panel_charcoal_texture.png", artwork::makePanelTexture },
        { "logo_carved_amber.png", artwork::makeLogoAmber },
        { "carved_gemstones.png", artwork::makeGemAtlas },
    };

    for (const auto& [name, make] : pictures)
    {
        const auto file = folder.getChildFile (name);
        if (! writePngFile (make(), file))
        {
            std::cerr << "kelvane-artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << name << "\n";
    }
    return 0;
}
