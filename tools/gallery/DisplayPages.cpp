// Gallery pages of the two live displays, fed by a processor that has
// played the demo signal: the buffer display in each of its states and the
// filter curve for every filter type at low and high resonance.

#include "GalleryPage.h"

#include "DemoSession.h"

#include "displays/BufferVisualizer.h"
#include "displays/FilterCurve.h"
#include "look/LookAndFeel.h"
#include "look/Palette.h"
#include "processor/ParameterLayout.h"

#include <functional>

namespace
{
using namespace kelvane;

constexpr float editorScale = 2.4f;
constexpr int margin = 6;

// The component as the editor shows it at `scale`, on a strip of panel around it.
juce::Image renderOnPanel (juce::Component& component, float scale = editorScale)
{
    const auto width = component.getWidth() + 2 * margin;
    const auto height = component.getHeight() + 2 * margin;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (palette::panel);
    g.fillRect (0, 0, width, height);
    g.addTransform (juce::AffineTransform::translation ((float) margin, (float) margin));
    component.paintEntireComponent (g, false);
    return image;
}

// Several renders side by side in rows, so related states read as one sheet.
juce::Image sheet (const std::vector<juce::Image>& pictures, int columns)
{
    const auto cellW = pictures.front().getWidth();
    const auto cellH = pictures.front().getHeight();
    const auto rows = ((int) pictures.size() + columns - 1) / columns;
    juce::Image image (juce::Image::ARGB, cellW * columns, cellH * rows, true);
    juce::Graphics g (image);
    for (size_t i = 0; i < pictures.size(); ++i)
        g.drawImageAt (pictures[i], (int) i % columns * cellW, (int) i / columns * cellH);
    return image;
}

struct BufferState
{
    const char* name;
    std::function<void (demo::Session&)> setUp;
    const char* readout;
};

// Two seconds into the demo the arpeggio is running and echoes fill the window.
void playIntoTheMusic (demo::Session& session)
{
    session.set (ids::feedback, 0.5f);
    session.play (2.2);
}

void lockAfterTheMusic (demo::Session& session)
{
    playIntoTheMusic (session);
    session.set (ids::lock, 1.0f);
    session.play (0.9);
}

const BufferState bufferStates[] {
    { "empty", [] (demo::Session&) {}, "" },
    { "live", playIntoTheMusic, "0.500" },
    { "locked", lockAfterTheMusic, "" },
    { "locked_offset", [] (demo::Session& s) { s.set (ids::lockTimeOffset, -25.0f); lockAfterTheMusic (s); }, "281.3 ms" },
    { "bypassed", [] (demo::Session& s) { playIntoTheMusic (s); s.set (ids::bypass, 1.0f); s.play (0.1); }, "" },
    { "host_stopped", [] (demo::Session& s) { playIntoTheMusic (s); s.setHostPlaying (false); s.play (0.1); }, "" },
    { "free_60ms", [] (demo::Session& s) { s.set (ids::sync, 0.0f); s.set (ids::delayMs, 60.0f); playIntoTheMusic (s); }, "60.0 ms" },
    { "quarter_triplet", [] (demo::Session& s) { s.set (ids::division, 4.0f); s.set (ids::feedback, 0.8f); s.play (2.2); }, "1/4T" },
};

const GalleryPage bufferDisplay ("buffer-display", [] (const juce::File& folder)
{
    LookAndFeel look;
    for (const auto& state : bufferStates)
    {
        demo::Session session;
        state.setUp (session);
        BufferVisualizer display (session.processor, look);
        display.setBounds (0, 0, 475, 110);
        display.setReadoutText (state.readout);
        display.clock = [] { return 1000.0; };

        GalleryPage::writePng (renderOnPanel (display), folder.getChildFile (juce::String ("buffer_") + state.name + ".png"));
        if (juce::String (state.name) == "live")
            GalleryPage::writePng (renderOnPanel (display, 1.2f), folder.getChildFile ("buffer_live_1.2x.png"));
    }
});

const GalleryPage filterCurve ("filter-curve", [] (const juce::File& folder)
{
    std::vector<juce::Image> pictures;
    for (const auto resonance : { 0.0f, 1.0f })
    {
        for (int type = 0; type < 3; ++type)
        {
            demo::Session session;
            session.set (ids::filterType, (float) type);
            session.set (ids::filterHz, 1000.0f);
            session.set (ids::filterRes, resonance);
            session.play (0.5);

            FilterCurve curve (session.processor);
            curve.setBounds (0, 0, 111, 49);
            pictures.push_back (renderOnPanel (curve));
        }
    }
    GalleryPage::writePng (sheet (pictures, 3), folder.getChildFile ("filter_types_low_high_resonance.png"));

    // The envelope opening a low-pass while the arpeggio plays: the editor
    // shows the published modulated cutoff.
    demo::Session session;
    session.set (ids::filterType, 1.0f);
    session.set (ids::filterHz, 400.0f);
    session.set (ids::filterRes, 0.5f);
    session.set (ids::filterEnv, 3.0f);
    session.play (1.03);
    FilterCurve curve (session.processor);
    curve.setBounds (0, 0, 111, 49);
    const auto resting = renderOnPanel (curve);
    curve.displayCutoff = session.processor.displayCutoffHz.load();
    GalleryPage::writePng (sheet ({ resting, renderOnPanel (curve) }, 2), folder.getChildFile ("filter_envelope_moved.png"));
});
} // namespace
