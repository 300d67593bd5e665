// How long a plug-in window waits for its pictures, in a fresh process:
// everything the first editor needs (the process-wide knob banks and
// shadows, the cap textures, and its own logo, name plate, well ring and
// lock picture), the same for a second editor, the memory the knob frames
// hold then and once every frame is rendered, and the time that takes.
//   kelvane-picture-timing

#include "controls/LeverCaps.h"
#include "look/CarvedLogo.h"
#include "look/GraphiteKnobLookAndFeel.h"
#include "look/LogoWordsSvg.h"
#include "look/Palette.h"
#include "look/ResourceLoading.h"
#include "look/SculptedTimeKnob.h"

#include <AssetData.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <fstream>
#include <iostream>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

long residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return 0;
}

size_t imageBytes (const juce::Image& image)
{
    return image.isValid() ? (size_t) (image.getWidth() * image.getHeight() * 4) : 0;
}

void report (const char* what, double ms)
{
    std::cout << "  " << what << ": " << juce::String (ms, 1) << " ms\n";
}

// The pictures one editor owns, made the way the editor makes them; with
// `verbose`, the time of every step.
struct EditorPictures
{
    std::unique_ptr<skin::GraphiteKnobLookAndFeel> amberKnobs, blueKnobs;
    std::shared_ptr<skin::graphite::SculptedTimeKnob> timeKnob;
    juce::Image horizontalCap, verticalCap, panelTexture, wellRing, lock, gemAtlas, amber;
    std::unique_ptr<kelvane::CarvedLogo> logo;
    kelvane::CarvedLayer namePlate;

    explicit EditorPictures (bool verbose)
    {
        const auto step = [verbose] (const char* what, auto&& make)
        {
            const auto start = Clock::now();
            make();
            if (verbose)
                report (what, msSince (start));
        };

        step ("graphite looks (frame bank ray casting, shadows)", [&]
        {
            amberKnobs = std::make_unique<skin::GraphiteKnobLookAndFeel> (kelvane::palette::accent);
            blueKnobs = std::make_unique<skin::GraphiteKnobLookAndFeel> (juce::Colour (0xff42b9ff));
        });
        step ("time knob relief", [&] { timeKnob = kelvane::sculptedTimeKnob(); });
        step ("lever caps", [&] { horizontalCap = kelvane::makeHorizontalLeverCap(); verticalCap = kelvane::makeVerticalLeverCap(); });
        step ("panel texture", [&] { panelTexture = kelvane::panelTextureImage(); });
        step ("well ring", [&] { wellRing = kelvane::makeKnobWellRing (43.8f, 68.0f); });
        step ("lock picture", [&] { lock = kelvane::imageFromPng (AssetData::lock_natural_amber_png, AssetData::lock_natural_amber_pngSize); });
        step ("logo pictures", [&]
        {
            gemAtlas = kelvane::imageFromPng (AssetData::carved_gemstones_png, AssetData::carved_gemstones_pngSize);
            amber = kelvane::imageFromPng (AssetData::logo_carved_amber_png, AssetData::logo_carved_amber_pngSize);
        });
        step ("carved logo", [&]
        {
            if (const auto banner = juce::XmlDocument::parse (kelvane::svgText (AssetData::Logo_banner_svg, AssetData::Logo_banner_svgSize)))
                logo = std::make_unique<kelvane::CarvedLogo> (*banner, gemAtlas, panelTexture, juce::Rectangle<float> (0, 0, 495, 457),
                                                              juce::Rectangle<float> (12, 5, 205, 35), amber,
                                                              juce::Rectangle<float> (34.978241f, 6.557507f, 21.392616f, 22.422955f), 3);
        });
        // A name plate of the panel's size, carved with its heavier tail.
        step ("name plate", [&]
        {
            kelvane::carvePath (namePlate, kelvane::pathFromSvgFitted (kelvane::logo_words::wordMarkSvg, { 160, 430, 175, 14 }),
                                panelTexture, { 0, 0, 495, 457 }, 3, true);
        });
        // The frames of the first paint: fourteen graphite knobs at their
        // default positions and the time knob.
        step ("frames of the first paint", [&]
        {
            for (int i = 0; i < 14; ++i)
                amberKnobs->frames->getFrame (30 + 13 * i);
            timeKnob->getFrame (140);
        });
    }
};

} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const long baseKb = residentKilobytes();
    std::cout << "Pictures of a Kelvane editor (" << kelvane::renderThreadCount() << " threads)\n";

    auto start = Clock::now();
    auto first = std::make_unique<EditorPictures> (true);
    report ("first editor, all its pictures ready", msSince (start));

    start = Clock::now();
    auto second = std::make_unique<EditorPictures> (true);
    report ("second editor, all its pictures ready", msSince (start));

    const auto& bank = *first->amberKnobs->frames;
    const auto& timeKnob = *first->timeKnob;
    std::cout << "Knob frames after the first paints (frames are rendered when first shown)\n"
              << "  graphite frame bank: " << bank.memoryBytes() / 1024 << " KiB\n"
              << "  time knob frames: " << timeKnob.memoryBytes() / 1024 << " KiB\n";

    start = Clock::now();
    bank.waitForAllFrames();
    timeKnob.waitForAllFrames();
    report ("every other frame, as if every knob were turned through its range", msSince (start));
    // Each frame drawn at 2.4x, where a graphite knob is about 119 pixels across and the time knob 272:
    // the copies at those sizes stay within their budget.
    for (int i = 0; i < kelvane::knobFrameCount; ++i)
    {
        bank.frameAtPixels (i, 119);
        timeKnob.frameAtPixels (i, 272);
    }

    const size_t shadows = imageBytes (kelvane::knobShadowImage (false)) + imageBytes (kelvane::knobShadowImage (true));
    const size_t logo = imageBytes (first->logo->getGemImage()) + imageBytes (first->logo->getLetteringLayer().image)
                      + imageBytes (first->logo->getGemLightLayer().image);
    std::cout << "Memory with every frame rendered and drawn at 2.4x\n"
              << "  graphite frame bank: " << bank.memoryBytes() / 1024 << " KiB\n"
              << "  time knob frames: " << timeKnob.memoryBytes() / 1024 << " KiB\n"
              << "  knob shadows: " << shadows / 1024 << " KiB\n"
              << "  per editor: logo " << logo / 1024 << " KiB, name plate " << imageBytes (first->namePlate.image) / 1024
              << " KiB, well ring " << imageBytes (first->wellRing) / 1024 << " KiB\n"
              << "  process growth (resident): " << (residentKilobytes() - baseKb) / 1024 << " MiB\n";
    return 0;
}
