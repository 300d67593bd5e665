// Gallery pages of the controls, each bound to a real processor's
// parameters and shown in its states: switch positions and glides, lamps
// off, fading and lit, buttons pressed, the lock handle locked and unlocked
// across its range, and the knobs and sliders at the ends of their ranges.

#include "GalleryPage.h"

#include "controls/BypassChip.h"
#include "controls/DualModeKnob.h"
#include "controls/EnvelopeSlider.h"
#include "controls/IconButton.h"
#include "controls/InputTrimControl.h"
#include "controls/LedToggle.h"
#include "controls/LockTimeHandle.h"
#include "controls/NaturalAmberLockButton.h"
#include "controls/ThreePositionSwitch.h"
#include "controls/TimeKnobPainters.h"
#include "controls/ToggleSwitch.h"
#include "controls/UserSlider.h"
#include "look/GraphiteKnobLookAndFeel.h"
#include "look/Palette.h"
#include "look/ResourceLoading.h"
#include "look/VectorIcons.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <AssetData.h>

namespace
{
using namespace kelvane;

// Pixels per design unit for every sheet; component snapshots are taken at this same factor so
// they land pixel for pixel under the sheet's scale transform.
constexpr float zoom = 4.0f;
// Design units below each cell kept for its caption.
constexpr int labelHeight = 9;

// A cell's paint callback runs while sheet() is drawing, with the origin at the cell's top-left
// and the clip set to the cell, so anything it captures by reference must still be alive when
// sheet() is called.
struct Cell
{
    juce::String label;
    std::function<void (juce::Graphics&)> paint;
};

// Labelled cells of one size in design units, `columns` to a row, at `zoom`
// pixels per unit on the panel colour.
juce::Image sheet (const std::vector<Cell>& cells, int columns, int cellWidth, int cellHeight)
{
    // Ceiling division: 9 cells at 4 columns give (9 + 3) / 4 = 3 rows.
    const int rows = ((int) cells.size() + columns - 1) / columns;
    const int rowHeight = cellHeight + labelHeight;
    // For the switches page, 4 columns of 126 units at zoom 4 make 2016 pixels, and 3 rows of 74 +
    // 9 units make 996 pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) (columns * cellWidth) * zoom),
                       juce::roundToInt ((float) (rows * rowHeight) * zoom), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (zoom));
    g.fillAll (palette::panel);

    // Used only for the typeface of the captions.
    const LookAndFeel look;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // Cell 5 with 4 columns sits in column 1, row 1, so at x = 126 and y = 83 on the switches
        // page.
        const auto x = (float) (((int) i % columns) * cellWidth);
        const auto y = (float) (((int) i / columns) * rowHeight);
        {
            // The saved state undoes the cell's clip and translation before its caption is drawn
            // and before the next cell, so a callback that adds its own transforms cannot shift
            // its neighbours.
            const juce::Graphics::ScopedSaveState state (g);
            // Clipping to the cell keeps drawing that overshoots from spilling into the adjacent
            // cells.
            g.reduceClipRegion (juce::Rectangle<float> (x, y, (float) cellWidth, (float) cellHeight).toNearestInt());
            g.addTransform (juce::AffineTransform::translation (x, y));
            cells[i].paint (g);
        }
        g.setColour (palette::textDim);
        g.setFont (juce::Font (look.regularTypeface).withHeight (5.0f));
        // The caption sits in the strip under the cell, inset 2 units at each side, and is
        // shortened with an ellipsis when it does not fit.
        g.drawText (cells[i].label, juce::Rectangle<float> (x + 2.0f, y + (float) cellHeight, (float) cellWidth - 4.0f, (float) labelHeight),
                    juce::Justification::centred, true);
    }
    return image;
}

// Paints the component and its children with its top-left at `at`, restoring the graphics state
// afterwards so repeated calls do not accumulate translations.
void paintAt (juce::Graphics& g, juce::Component& component, juce::Point<float> at)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation (at));
    component.paintEntireComponent (g, true);
}

// Lets the controls' animation timers run for a while, so a glide can be
// caught half way.
void letTimersRun (int milliseconds)
{
    // Blocks while the message loop runs, which is what lets the controls' timers fire on this
    // thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A processor whose parameters the pictures are bound to.
struct Bench
{
    // The id must name a parameter in the processor's state, since the returned pointer is
    // dereferenced directly.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.presetState.getParameter (id); }

    void set (const char* id, float value)
    {
        auto& p = parameter (id);
        // Takes a value in the parameter's own units (milliseconds, decibels, a choice index) and
        // converts it to the 0 to 1 range; notifying means the controls bound to the parameter see
        // the change as they would from the host.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    juce::Font font (float height = 10.0f) const { return juce::Font (look.regularTypeface).withHeight (height); }

    DelayProcessor processor;
    LookAndFeel look;
};

// A new drawable per call, because each switch takes its own unique_ptr and one drawable cannot
// have two owners.
std::unique_ptr<juce::Drawable> switchThumb()
{
    return darkenedSwitchDrawable (AssetData::switch_thumb_svg, (size_t) AssetData::switch_thumb_svgSize);
}

const GalleryPage switches ("controls-switches", [] (const juce::File& folder)
{
    Bench bench;
    ToggleSwitch sync (bench.parameter (ids::sync), "SYNC", "MS", switchThumb(), &bench.processor.undoManager, true);
    ToggleSwitch source (bench.parameter (ids::scSource), "INT", "EXT", switchThumb(), &bench.processor.undoManager, false);
    sync.setSize (117, 22);
    source.setSize (88, 22);
    sync.font = source.font = bench.font();
    auto filter = makeFilterTypeSwitch (bench.parameter (ids::filterType), bench.font(), &bench.processor.undoManager);
    filter->setSize (40, 65);

    std::vector<Cell> cells;
    const auto snapshot = [&] (const juce::String& label, juce::Component& c)
    {
        // A snapshot freezes the control at this moment at zoom density; drawn back at its design
        // size under the sheet's zoom it maps one to one, and later parameter changes no longer
        // affect it.
        auto picture = c.createComponentSnapshot (c.getLocalBounds(), true, zoom);
        const auto size = c.getLocalBounds().toFloat();
        // The picture and size are copied into the callback, so it outlives the local lambda's
        // arguments; the 4-unit offset leaves a margin inside the cell.
        cells.push_back ({ label, [picture, size] (juce::Graphics& g) { g.drawImage (picture, size.translated (4.0f, 4.0f)); } });
    };

    // Selecting SYNC, then switching to MS and waiting only 45 ms catches the thumb mid-glide; the
    // further 400 ms lets it settle before the MS snapshot.
    bench.set (ids::sync, 1.0f);
    snapshot ("SYNC selected", sync);
    bench.set (ids::sync, 0.0f);
    letTimersRun (45);
    snapshot ("gliding to MS", sync);
    letTimersRun (400);
    snapshot ("MS selected", sync);
    snapshot ("INT selected", source);
    bench.set (ids::scSource, 1.0f);
    letTimersRun (400);
    snapshot ("EXT selected", source);

    // The order 0, 2, 1 leaves the switch on choice 1, so the next change to 0 shows a glide from
    // LP to HP.
    for (const auto& [label, choice] : { std::pair { "HP (choice 0)", 0.0f }, { "NH (choice 2)", 2.0f }, { "LP (choice 1)", 1.0f } })
    {
        bench.set (ids::filterType, choice);
        letTimersRun (400);
        snapshot (label, *filter);
    }
    // Again 45 ms into the glide is long enough to see movement but short of the end position.
    bench.set (ids::filterType, 0.0f);
    letTimersRun (45);
    snapshot ("LP gliding to HP", *filter);
    letTimersRun (400);

    // 9 cells in 4 columns, with sheet dimensions as traced above.
    GalleryPage::writePng (sheet (cells, 4, 126, 74), folder.getChildFile ("controls-switches.png"));
});

const GalleryPage buttons ("controls-buttons", [] (const juce::File& folder)
{
    Bench bench;
    BypassChip chip (bench.parameter (ids::bypass), &bench.processor.undoManager);
    chip.setSize (39, 27);
    IconButton undo ("undo"), save ("save");
    undo.icon = iconPathFromSvg (AssetData::undo_arrow_svg, (size_t) AssetData::undo_arrow_svgSize);
    save.icon = iconPathFromSvg (AssetData::Save_svg, (size_t) AssetData::Save_svgSize);
    // Only the undo button gets a rounded left end.
    undo.roundLeft = true;
    for (auto* button : { &undo, &save })
        button->setSize (30, 27);

    std::vector<Cell> cells;
    // The chip is snapshotted once before and once after bypass is set to 1, so the two cells show
    // the two parameter states.
    const auto chipPicture = chip.createComponentSnapshot (chip.getLocalBounds(), true, zoom);
    cells.push_back ({ "power: processing", [chipPicture] (juce::Graphics& g) { g.drawImage (chipPicture, { 4.0f, 4.0f, 39.0f, 27.0f }); } });
    bench.set (ids::bypass, 1.0f);
    const auto bypassedPicture = chip.createComponentSnapshot (chip.getLocalBounds(), true, zoom);
    cells.push_back ({ "power: bypassed", [bypassedPicture] (juce::Graphics& g) { g.drawImage (bypassedPicture, { 4.0f, 4.0f, 39.0f, 27.0f }); } });

    // Pressed and released looks come from passing `down` straight to paintButton, so no mouse
    // events are involved; these cells paint live when the sheet is drawn.
    for (auto* button : { &undo, &save })
        for (const bool down : { false, true })
            cells.push_back ({ button->getName() + (down ? " pressed" : ""), [button, down] (juce::Graphics& g)
            {
                g.addTransform (juce::AffineTransform::translation (4.0f, 4.0f));
                button->paintButton (g, false, down);
            } });

    GalleryPage::writePng (sheet (cells, 6, 48, 36), folder.getChildFile ("controls-buttons.png"));
});

const GalleryPage lamps ("controls-lamps", [] (const juce::File& folder)
{
    Bench bench;
    LedToggle pingPong ("PING PONG"), mute ("MUTE SOURCE");
    KelvaneJitterToggle jitter;
    jitter.setSize (41, 37);
    // The jitter holder's inner button gets the same font and LED renderer as the two
    // free-standing lamps.
    for (auto* lamp : { &pingPong, &mute, &jitter.button })
    {
        lamp->font = bench.font();
        lamp->ledRenderer = amberLedRenderer();
        lamp->showCurrentState();
    }
    pingPong.setSize (69, 34);
    mute.setSize (69, 34);

    std::vector<Cell> cells;
    // Levels 0, 0.5 and 1 are labelled off, fading and on; each level adds one row of three cells.
    for (const float level : { 0.0f, 0.5f, 1.0f })
    {
        const auto state = level == 0.0f ? " off" : level == 1.0f ? " on" : " fading";
        for (auto* lamp : { &pingPong, &mute })
            cells.push_back ({ lamp->getButtonText() + state, [lamp, level] (juce::Graphics& g)
            {
                // The same lamp object serves three cells, so its level is set inside the callback
                // just before it is painted rather than when the cell is made.
                lamp->setLevel (level);
                paintAt (g, *lamp, { 4.0f, 4.0f });
            } });
        cells.push_back ({ juce::String ("JITTER holder") + state, [&jitter, level] (juce::Graphics& g)
        {
            jitter.button.setLevel (level);
            // The 41-unit-wide holder starts 18 units in, roughly centring it in the 78-unit cell:
            // (78 - 41) / 2 is 18.5.
            paintAt (g, jitter, { 18.0f, 4.0f });
        } });
    }
    GalleryPage::writePng (sheet (cells, 3, 78, 44), folder.getChildFile ("controls-lamps.png"));
});

// The lock button with the time handle lying over it, as the panel stacks them.
const GalleryPage lock ("controls-lock", [] (const juce::File& folder)
{
    // Button and handle share one 112 by 112 box, so painting them at the same origin stacks the
    // handle over the button.
    Bench bench;
    skin::NaturalAmberLockButton button ("LOCK");
    button.font = bench.font();
    button.setImages (imageFromPng (AssetData::lock_natural_amber_png, (size_t) AssetData::lock_natural_amber_pngSize), {});
    KelvaneLockTimeHandle handle (bench.parameter (ids::lockTimeOffset), &bench.processor.undoManager);
    button.setSize (112, 112);
    handle.setSize (112, 112);

    // One picture's worth of state: the lamp level, whether the button is drawn pressed, the
    // handle's locked flag and the offset parameter value in per cent.
    struct State
    {
        const char* label;
        float level;
        bool down, locked;
        float offset;
    };
    const State states[] {
        { "unlit, unlocked, 0 %", 0.0f, false, false, 0.0f },  { "pressed", 0.0f, true, false, 0.0f },
        { "lighting up (level 0.5)", 0.5f, false, false, 0.0f }, { "locked, -25 %", 1.0f, false, true, -25.0f },
        { "locked, 0 %", 1.0f, false, true, 0.0f },            { "locked, +10 %", 1.0f, false, true, 10.0f },
        { "locked, +25 %", 1.0f, false, true, 25.0f },         { "unlocked, +10 % (dimmed)", 0.0f, false, false, 10.0f },
    };
    std::vector<Cell> cells;
    for (const auto& s : states)
    {
        // The state is copied into the callback while button, handle and bench are referenced;
        // those live until sheet() returns below.
        cells.push_back ({ s.label, [&, s] (juce::Graphics& g)
        {
            button.setLevel (s.level);
            handle.locked = s.locked;
            bench.set (ids::lockTimeOffset, s.offset);
            g.addTransform (juce::AffineTransform::translation (4.0f, 4.0f));
            {
                const juce::Graphics::ScopedSaveState state (g);
                button.paintButton (g, false, s.down);
            }
            // Only the handle's own paint is called, after the button, so it ends up on top.
            handle.paint (g);
        } });
    }
    // 8 states in 4 columns make 2 rows: 1920 by 1032 pixels.
    GalleryPage::writePng (sheet (cells, 4, 120, 120), folder.getChildFile ("controls-lock.png"));
});

const GalleryPage knobs ("controls-knobs", [] (const juce::File& folder)
{
    Bench bench;
    DualModeKnob time (bench.parameter (ids::delayMs), bench.parameter (ids::division), bench.parameter (ids::sync),
                       &bench.processor.undoManager);
    time.stillRenderer = drawTimeKnobGems;
    time.knobRenderer = drawTimeKnob;
    time.detentRenderer = drawTimeKnobDetent;
    time.setSize (124, 124);

    std::vector<Cell> cells;
    // Sync is set first and then either the division index or the milliseconds, so the knob shows
    // the mode whose value was just set.
    const auto timeCell = [&] (const juce::String& label, bool sync, float value)
    {
        cells.push_back ({ label, [&, sync, value] (juce::Graphics& g)
        {
            bench.set (ids::sync, sync ? 1.0f : 0.0f);
            bench.set (sync ? ids::division : ids::delayMs, value);
            paintAt (g, time, { 8.0f, 8.0f });
        } });
    };
    timeCell ("free, 1 ms", false, 1.0f);
    timeCell ("free, 375 ms", false, 375.0f);
    timeCell ("free, 4000 ms", false, 4000.0f);
    timeCell ("sync, 1/16", true, 0.0f);
    timeCell ("sync, division 5", true, 5.0f);
    timeCell ("sync, 1/1", true, 10.0f);
    // 6 cells in 3 columns make 2 rows of 140 by 149 units, 1680 by 1192 pixels.
    GalleryPage::writePng (sheet (cells, 3, 140, 140), folder.getChildFile ("controls-time-knob.png"));

    skin::GraphiteKnobLookAndFeel amber (palette::accent);
    UserSlider feedback;
    feedback.setLookAndFeel (&amber);
    feedback.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    feedback.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    feedback.setSize (47, 47);
    // The attachment is declared after the slider so it is destroyed first; bench.set on the
    // feedback parameter then moves this slider.
    juce::AudioProcessorValueTreeState::SliderAttachment feedbackAttachment (bench.processor.presetState, ids::feedback, feedback);

    EnvelopeSlider envelope (bench.font());
    envelope.setSize (100, 38);
    juce::AudioProcessorValueTreeState::SliderAttachment envelopeAttachment (bench.processor.presetState, ids::filterEnv, envelope);
    quendra::InputTrimControl trim (bench.processor.presetState, bench.font());
    trim.setSize (25, 84);

    // The first sheet has already been written, so its cells and their references are no longer
    // needed and the vector is reused.
    cells.clear();
    for (const float v : { 0.0f, 0.4f, 0.95f })
        cells.push_back ({ "feedback " + juce::String (v, 2), [&, v] (juce::Graphics& g)
        {
            bench.set (ids::feedback, v);
            paintAt (g, feedback, { 34.0f, 20.0f });
        } });
    struct EnvelopeState
    {
        float value, highlight;
        bool compact;
    };
    for (const auto& s : { EnvelopeState { -4.0f, 0.0f, false }, { 0.0f, 0.0f, true }, { 2.5f, 1.0f, true }, { 4.0f, 0.5f, false } })
        cells.push_back ({ "env " + EnvelopeSliderAppearance::valueText (s.value) + (s.compact ? " compact" : "")
                               + (s.highlight > 0.0f ? " glow " + juce::String (s.highlight, 1) : ""),
                           [&, s] (juce::Graphics& g)
        {
            // The size never changes here, so resized() is called by hand for the component to lay
            // itself out again for the new compact setting before painting.
            envelope.appearance.compact = s.compact;
            envelope.appearance.highlight = s.highlight;
            envelope.resized();
            bench.set (ids::filterEnv, s.value);
            paintAt (g, envelope, { 7.0f, 24.0f });
        } });
    // The trim control is built on the processor state itself, so setting inGain in decibels moves
    // it without a separate attachment.
    for (const float db : { -24.0f, 0.0f, 12.0f })
        cells.push_back ({ "input trim " + quendra::InputTrimControl::valueText (db) + " dB", [&, db] (juce::Graphics& g)
        {
            bench.set (ids::inGain, db);
            paintAt (g, trim, { 45.0f, 2.0f });
        } });
    // 3 feedback, 4 envelope and 3 trim cells give 10 in 5 columns, 2 rows: 2280 by 776 pixels.
    GalleryPage::writePng (sheet (cells, 5, 114, 88), folder.getChildFile ("controls-sliders.png"));
    // The custom look is detached before the page's locals are destroyed.
    feedback.setLookAndFeel (nullptr);
});
} // namespace
