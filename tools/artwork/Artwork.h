#pragma once

#include <juce_graphics/juce_graphics.h>

// The product's bitmap artwork, painted procedurally so that every picture is
// reproducible from source: the same bytes on every run.
namespace artwork
{
juce::Image makePanelTexture();    // 1289 x 1220 RGB: charcoal grain
juce::Image makeLockButton();      // 1254 x 1254 ARGB: amber glass button
juce::Image makeLogoAmber();       // 1225 x 1284 ARGB: the logo's amber gem
juce::Image makeGemAtlas();        // 2172 x 724 RGB: amber, emerald and sapphire gems on black
} // namespace artwork
