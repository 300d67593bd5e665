#pragma once

#include "look/RenderThreads.h"

#include "look/CarvedLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kelvane
{
// The logo at the top left of the panel: its lettering carved into the panel
// texture, and an amber gem that throws a warm blurred light and a soft
// shadow onto the panel below it. Built once per editor, drawn every paint.
class CarvedLogo
{
public:
    CarvedLogo (const juce::XmlElement& banner, const juce::Image& gemAtlas, const juce::Image& panelTexture,
                juce::Rectangle<float> textureArea, juce::Rectangle<float> logoArea,
                const juce::Image& amber, juce::Rectangle<float> amberArea, int carveStyle);

    void draw (juce::Graphics&) const;

    // The panel position where "By" and the word mark start when the emblem
    // ends at its usual place.
    static constexpr float usualEmblemRight = 108.38667f;

    float getEmblemRight() const { return emblemRight; }
    float getWordShift() const { return wordShift; }
    const juce::Path& getByPath() const { return byPath; }
    const juce::Image& getGemImage() const { return gemImage; }
    const CarvedLayer& getLetteringLayer() const { return letteringLayer; }
    const CarvedLayer& getGemLightLayer() const { return gemLightLayer; }

private:
    void drawAtlasGem (const juce::Image& gemAtlas, juce::Rectangle<float> accentBounds);

    juce::Rectangle<float> bounds, paddedBounds;
    juce::Image gemImage;
    juce::Path byPath, makerPath;
    int carveStyle = 0;
    CarvedLayer letteringLayer, gemLightLayer;
    float emblemRight = 0.0f, wordShift = 0.0f;
};

// One banner shape of the lettering class, and whether it had no class at all.
struct ClassOutline
{
    juce::Path path;
    bool unclassed = false;
};

// The outline of every `path` element of the banner with the given CSS class
// (for "st1", also those without a class). For "st1" each shape's own outline
// is appended to `outlines` when it is given.
juce::Path extractClassPaths (const juce::XmlElement& banner, const juce::String& className,
                              std::vector<ClassOutline>* outlines = nullptr);

// The drawing's outline fitted into `target`, proportions kept, centred;
// empty when the text does not parse.
juce::Path pathFromSvgFitted (const juce::String& svgText, juce::Rectangle<float> target);

// The light the amber throws onto the panel below it, and its shadow, for a
// gem drawn into `gemArea` (panel units), spread over `threads` (1 renders serially).
void renderGemLight (CarvedLayer& out, const juce::Image& amber, juce::Rectangle<float> gemArea,
                     int threads = renderThreadCount());

// Separable Gaussian blur of a width x height field at 8 pixels per unit;
// taps beyond the edges are dropped, so values fade towards them.
void blurField (std::vector<float>& out, const std::vector<float>& in, int width, int height, float sigma);
} // namespace kelvane
