// The editor as a user meets it: value entry and readouts, the hover
// readout, scaling, tooltips, the preset bar with real files, undo, and
// editors opened and closed while audio runs.

#include "EditorHarness.h"
#include "ImageHelpers.h"

#include "editor/Tooltips.h"
#include "editor/ValueText.h"
#include "look/KnobRenderer.h"
#include "look/Palette.h"
#include "look/SculptedTimeKnob.h"
#include "processor/ParameterLayout.h"

#include <atomic>
#include <cmath>
#include <malloc.h>
#include <thread>

using namespace kelvane;

namespace
{
// A well-formed preset with three parameters; its name attribute differs from the file names the
// tests save it under, and after a load the combo shows the file's name, with delayMs at 812.3 and
// feedback at 0.7.
const juce::String validPreset = R"(<?xml version="1.0" encoding="UTF-8"?>
<PARAMS quendraPresetName="Ignored">
  <PARAM id="delayMs" value="812.3"/>
  <PARAM id="feedback" value="0.7"/>
  <PARAM id="sync" value="0"/>
</PARAMS>
)";

// The text of an alert, as its accessible label carries it: title, then message.
juce::String messageOf (const juce::AlertWindow& box)
{
    // Takes the first Label among the alert's children and strips everything up to and including
    // "<title>. ", leaving the message; an alert without a label gives an empty string.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText().fromFirstOccurrenceOf (box.getName() + ". ", false, false);
    return {};
}

juce::Component* activeModal()
{
    // Index 0 is the topmost modal component, or null when nothing is modal; the tests use it to
    // see whether an alert is still up.
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}
} // namespace

//==============================================================================
TEST (ValueText, TypedTextMeansTheValueInTheParameterUnit)
{
    DelayProcessor processor;
    struct Case
    {
        const char* id;
        const char* text;
        float expected; // NaN: refused
    };
    // textToNormalisedValue answers NaN for text it refuses, so NaN marks the cases that must be
    // refused, and only isnan can match it.
    const float refused = std::numeric_limits<float>::quiet_NaN();
    // Suffixes must fit the unit: k multiplies by 1000 for hertz but is refused on milliseconds,
    // hertz on a time parameter is refused, units match regardless of case, a bare number is taken
    // in the parameter's own unit, 30 on outGain lands on 18, and 1e400, past float range, is
    // refused.
    const Case cases[] {
        { ids::filterHz, "2k", 2000.0f },     { ids::filterHz, "1.5 kHz", 1500.0f }, { ids::filterHz, "440hz", 440.0f },
        { ids::filterHz, "440", 440.0f },     { ids::filterHz, "440 ms", refused },  { ids::lockRing, "1k", 1000.0f },
        { ids::delayMs, "250 ms", 250.0f },   { ids::delayMs, "250", 250.0f },       { ids::delayMs, "250 hz", refused },
        { ids::delayMs, "1k", refused },      { ids::outGain, "-3 db", -3.0f },      { ids::outGain, "30", 18.0f },
        { ids::outGain, "-3 DB", -3.0f },     { ids::feedback, "0.5x", refused },    { ids::feedback, "0.5", 0.5f },
        { ids::feedback, "", refused },       { ids::feedback, "abc", refused },     { ids::filterEnv, "-1.5 oct", -1.5f },
        { ids::lockTimeOffset, "10%", 10.0f }, { ids::feedback, "1e400", refused },
    };
    for (const auto& c : cases)
    {
        auto& p = *processor.presetState.getParameter (c.id);
        const float normalised = textToNormalisedValue (p, c.text);
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (normalised)) << c.id << " \"" << c.text << "\"";
        else
            EXPECT_NEAR (p.convertFrom0to1 (normalised), c.expected, 0.05f) << c.id << " \"" << c.text << "\"";
    }
}

// Each screen formats its parameter with its own decimals: filterHz at 440 and delay time at 250
// keep one decimal while scRelease at 150 shows none, feedback shows three and no unit, and the
// envelope depth carries an explicit plus sign that zero does not get.
TEST_F (EditorTest, ReadoutsShowEachParameterWithItsUnitAndDecimals)
{
    struct Case
    {
        const char* screen;
        const char* id;
        float v;
        const char* expected;
    };
    const Case cases[] {
        { "filterEnv", ids::filterEnv, 1.5f, "+1.50 oct" }, { "filterEnv", ids::filterEnv, 0.0f, "0.00 oct" },
        { "filterEnv", ids::filterEnv, -1.5f, "-1.50 oct" }, { "filterHz", ids::filterHz, 440.0f, "440.0 Hz" },
        { "lockRing", ids::lockRing, 80.0f, "80.0 Hz" },     { "scAttack", ids::scAttack, 5.0f, "5.0 ms" },
        { "scRelease", ids::scRelease, 150.0f, "150 ms" },   { "outGain", ids::outGain, -3.0f, "-3.0 dB" },
        { "feedback", ids::feedback, 0.4f, "0.400" },        { "time", ids::delayMs, 250.0f, "250.0 ms" },
    };
    // With sync off the time screen reads milliseconds; with sync on, below, it shows the chosen
    // division's text instead.
    set (ids::sync, 0.0f);
    for (const auto& c : cases)
    {
        set (c.id, c.v);
        EXPECT_EQ (readoutText (processor, c.screen), c.expected) << c.screen;
    }

    set (ids::sync, 1.0f);
    set (ids::division, 5.0f);
    EXPECT_EQ (readoutText (processor, "time"), parameter (ids::division).getCurrentValueAsText());
    // The lock time offset screen shows the processor's locked loop time, not the offset
    // parameter's own value, and an unknown screen name yields an empty string.
    EXPECT_EQ (readoutText (processor, "lockTimeOffset"), fixedPoint (processor.getLockedLoopTimeMs(), 1) + " ms");
    EXPECT_EQ (readoutText (processor, "noSuchParameter"), "");
}

TEST_F (EditorTest, EnteredValueIsOneNamedUndoStepAndTimeShowsTheTimeReadout)
{
    auto& c = content();
    auto& field = c.getValueEditor();
    set (ids::sync, 0.0f);
    // Flushing here puts the sync change in its own undo step, so the single undo below reverts
    // only the delay entry.
    flush();

    c.showValueEntry (parameter (ids::filterHz), c.filterFreqKnob);
    ASSERT_TRUE (field.isVisible());
    EXPECT_EQ (field.getComponentID(), "value-entry-filterHz");
    EXPECT_EQ (field.getText(), parameter (ids::filterHz).getCurrentValueAsText());
    // setText without notification does not run the field's change handler, so it is called by
    // hand to validate the text; an accent outline marks text that is accepted.
    field.setText ("2k", false);
    field.onTextChange();
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), palette::accent);
    field.onReturnKey();
    EXPECT_FALSE (field.isVisible());
    EXPECT_NEAR (value (ids::filterHz), 2000.0f, 0.1f);
    flush();
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Enter value");
    // Entering a value also points the screen at that parameter; for delayMs the screen is named
    // time.
    EXPECT_EQ (c.getScreenParameter(), "filterHz");

    c.showValueEntry (parameter (ids::delayMs), *c.timeKnob);
    field.setText ("250 ms", false);
    field.onReturnKey();
    EXPECT_NEAR (value (ids::delayMs), 250.0f, 0.05f);
    EXPECT_EQ (c.getScreenParameter(), "time");

    flush();
    // One undo reverts only the later entry: the delay time returns to its starting 375 ms while
    // the filter keeps 2000 Hz, so each entry is a separate step.
    processor.undoManager.undo();
    flush();
    EXPECT_NEAR (value (ids::delayMs), 375.0f, 0.05f);
    EXPECT_NEAR (value (ids::filterHz), 2000.0f, 0.1f);
}

TEST_F (EditorTest, RefusedTextTurnsTheOutlineRedAndReturnChangesNothing)
{
    auto& c = content();
    auto& field = c.getValueEditor();
    c.showValueEntry (parameter (ids::delayMs), *c.timeKnob);
    // A hertz value is refused on the delay time; Return leaves the field open and the value at
    // 375 ms, and only Escape closes it.
    field.setText ("250 hz", false);
    field.onTextChange();
    EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xffdf8888));
    field.onReturnKey();
    EXPECT_TRUE (field.isVisible());
    EXPECT_NEAR (value (ids::delayMs), 375.0f, 0.05f);

    field.onEscapeKey();
    EXPECT_FALSE (field.isVisible());
    EXPECT_NEAR (value (ids::delayMs), 375.0f, 0.05f);
}

// Whichever control asks for it, the 64 by 18 field must lie wholly inside the 495 by 457 design
// panel.
TEST_F (EditorTest, ValueEntryFieldStaysInsideThePanel)
{
    auto& c = content();
    const juce::Rectangle<int> panel (0, 0, 495, 457);
    for (auto* requester : { static_cast<juce::Component*> (&c.duckReleaseKnob), static_cast<juce::Component*> (c.bypassChip.get()),
                             static_cast<juce::Component*> (&c.outputKnob), static_cast<juce::Component*> (&c.feedbackKnob) })
    {
        c.showValueEntry (parameter (ids::outGain), *requester);
        const auto field = c.getValueEditor().getBounds();
        EXPECT_EQ (field.getWidth(), 64);
        EXPECT_EQ (field.getHeight(), 18);
        EXPECT_TRUE (panel.contains (field)) << requester->getName() << " " << field.toString();
    }
    // After the loop the last requester was feedbackKnob, and the field's centre x equals the
    // knob's, with its width halved as an integer.
    const auto knob = c.feedbackKnob.getBounds();
    EXPECT_EQ (c.getValueEditor().getBounds().getCentre().x, knob.getX() + knob.getWidth() / 2);
}

TEST_F (EditorTest, ChoiceMenuTicksTheCurrentChoiceAndChoosingIsOneUndoStep)
{
    auto& c = content();
    auto& division = dynamic_cast<juce::AudioParameterChoice&> (parameter (ids::division));
    set (ids::sync, 1.0f);
    // Division index 3 is set from the host, so the tick must follow the parameter's current
    // value; item ids run one above the index, giving the ticked id 4.
    set (ids::division, 3.0f);
    flush();
    c.updateScreenReadout();

    const auto menu = c.makeChoiceMenu (division);
    int items = 0, ticked = -1;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isTicked)
            ticked = it.getItem().itemID;
        ++items;
    }
    EXPECT_EQ (items, divisionNames().size());
    EXPECT_EQ (ticked, 4);

    const auto screenBefore = c.getScreenParameter();
    // chooseValue takes the index, 7, and makes one undo step named Choose value; the screen stays
    // on whatever it showed before, and undo restores index 3.
    c.chooseValue (division, 7);
    flush();
    EXPECT_EQ (division.getIndex(), 7);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Choose value");
    EXPECT_EQ (c.getScreenParameter(), screenBefore);
    processor.undoManager.undo();
    flush();
    EXPECT_EQ (division.getIndex(), 3);
}

//==============================================================================
TEST (MeterBallistics, BarFallsTwentyFourDecibelsPerSecondAndPeakHoldsThenFallsTwelve)
{
    MeterChannel m;
    // A new peak sets the bar and the peak hold at once and starts a 1 s hold; nothing clips at
    // 0.5.
    advanceMeter (m, 0.5f, 0.01);
    EXPECT_FLOAT_EQ (m.level, 0.5f);
    EXPECT_FLOAT_EQ (m.peakHold, 0.5f);
    EXPECT_FLOAT_EQ (m.holdTime, 1.0f);
    EXPECT_FLOAT_EQ (m.clipTime, 0.0f);

    // Half a second of silence drops the bar by 24 dB/s × 0.5 s = 12 dB, while the peak hold only
    // counts its hold time down from 1 to 0.5.
    advanceMeter (m, 0.0f, 0.5);
    EXPECT_NEAR (20.0f * std::log10 (m.level / 0.5f), -12.0f, 1e-3f);
    EXPECT_FLOAT_EQ (m.peakHold, 0.5f);
    EXPECT_FLOAT_EQ (m.holdTime, 0.5f);

    advanceMeter (m, 0.0f, 1.0); // the hold ends half way through this step
    // Of this 1 s step, the first 0.5 s finishes the hold and the remaining 0.5 s falls at 12
    // dB/s, 6 dB in all.
    EXPECT_NEAR (20.0f * std::log10 (m.peakHold / 0.5f), -6.0f, 1e-3f);
    EXPECT_FLOAT_EQ (m.holdTime, 0.0f);

    // Ten more seconds would put the bar far below -200 dB; both it and the peak hold must reach
    // exactly zero, not a tiny remainder.
    advanceMeter (m, 0.0f, 10.0);
    EXPECT_EQ (m.level, 0.0f);
    EXPECT_EQ (m.peakHold, 0.0f);
}

TEST (MeterBallistics, FullScalePeakLightsTheClipLampForOneAndAHalfSeconds)
{
    MeterChannel m;
    // A full-scale peak arms the clip lamp for 1.5 s; 1.4 s later 0.1 s is left, and 0.2 s more
    // clears it to exactly zero rather than a negative time.
    advanceMeter (m, 1.0f, 0.03);
    EXPECT_FLOAT_EQ (m.clipTime, 1.5f);
    advanceMeter (m, 0.0f, 1.4);
    EXPECT_GT (m.clipTime, 0.0f);
    advanceMeter (m, 0.0f, 0.2);
    EXPECT_EQ (m.clipTime, 0.0f);
}

TEST (MeterBallistics, ElapsedTimeIsClampedAndBadInputIgnored)
{
    MeterChannel m;
    // A zero time step still takes the peak, giving level 1 and a 1.5 s lamp, so the loop below
    // starts from a known state.
    advanceMeter (m, 1.0f, 0.0);
    for (const double dt : { -1.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        // A NaN peak with a negative, NaN or infinite step must change neither the level nor the
        // lamp: no time passes and the bad sample is dropped.
        advanceMeter (m, std::nanf (""), dt);
        EXPECT_FLOAT_EQ (m.level, 1.0f) << dt;
        EXPECT_FLOAT_EQ (m.clipTime, 1.5f) << dt;
    }
    // A paused host: a day of silence advances the meter by a minute at most.
    MeterChannel paused;
    advanceMeter (paused, 1.0f, 0.0);
    // Clamped to a minute, the step is still long enough to empty both the bar and the 1.5 s lamp.
    advanceMeter (paused, 0.0f, 86400.0);
    EXPECT_EQ (paused.level, 0.0f);
    EXPECT_EQ (paused.clipTime, 0.0f);
}

TEST (MeterBallistics, SegmentsLightAtTheirThresholdsAndHotPeakDrawsRed)
{
    const juce::Rectangle<float> area { 8.6f, 8.0f, 16.8f, 59.0f };
    // Paints the face and lights of a two-channel meter at 4x, so a 34 by 70 design area becomes
    // 136 by 280 pixels; only the first channel carries level and peak.
    const auto meter = [area] (float level, float peak)
    {
        std::array<MeterChannel, 2> channels {};
        channels[0].level = level;
        channels[0].peakHold = peak;
        return testimages::paint (136, 280, [&] (juce::Graphics& g)
        {
            drawLevelMeterFace (g, area, true);
            drawLevelMeterLights (g, area, channels, juce::Colour (0xff42b9ff));
        }, 4.0f);
    };
    const auto blueIn = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getBlue() > 200 && p.getRed() < 150 && p.getGreen() > 120)
                    ++count;
        return count;
    };
    EXPECT_EQ (blueIn (meter (0.0f, 0.0f)), 0);
    // The lowest segment's threshold is -60 dB, 10^(-60/20) = 0.001: that level lights it, and 1%
    // less leaves every segment dark.
    const float firstSegment = std::pow (10.0f, -60.0f / 20.0f);
    EXPECT_GT (blueIn (meter (firstSegment, 0.0f)), 0);
    EXPECT_EQ (blueIn (meter (firstSegment * 0.99f, 0.0f)), 0);
    EXPECT_GT (blueIn (meter (0.5f, 0.0f)), blueIn (meter (0.1f, 0.0f)));

    const auto reddish = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 240 && p.getGreen() < 150 && p.getBlue() < 150)
                    ++count;
        return count;
    };
    // A peak hold of 1.2, above full scale, draws the hot peak in red; a hold of 0.5 draws none.
    EXPECT_GT (reddish (meter (0.0f, 1.2f)), 0);
    EXPECT_EQ (reddish (meter (0.0f, 0.5f)), 0);
}

// A tick that moves the meters repaints only where their lights draw.
TEST (MeterBallistics, LightsDrawOnlyInsideTheAreaATickRepaints)
{
    const juce::Rectangle<float> area { 8.6f, 8.0f, 16.8f, 59.0f };
    // Both extremes are drawn: everything lit with a hot peak and the clip lamp, and the quietest
    // light, level and peak at the -60 dB first segment.
    for (const auto& [level, peak, clip] : { std::tuple { 1.0f, 1.2f, 1.5f }, std::tuple { 0.001f, 0.001f, 0.0f } })
    {
        std::array<MeterChannel, 2> channels {};
        for (auto& channel : channels)
            channel = { level, peak, 1.0f, clip };
        const auto lights = testimages::paint (136, 300, [&] (juce::Graphics& g)
        {
            drawLevelMeterLights (g, area, channels, juce::Colour (0xff42b9ff));
        }, 4.0f);
        const auto ink = testimages::inkBounds (lights);
        ASSERT_FALSE (ink.isEmpty()) << level;
        // The ink, in 4x pixels, must fit inside the light area scaled by 4 and rounded outward to
        // whole pixels.
        EXPECT_TRUE ((levelMeterLightsArea (area) * 4.0f).getSmallestIntegerContainer().contains (ink)) << level;
    }
}

//==============================================================================
TEST (Tooltips, ShortTipsStayOnOneLineAndLongOnesSplitWhereTheHalvesBalance)
{
    EXPECT_EQ (kelvane_ui::balanceTooltipText ("Freezes delay"), "Freezes delay");
    // Runs of spaces and tabs collapse to single spaces and the ends are trimmed; a single word or
    // a short tip stays on one line.
    EXPECT_EQ (kelvane_ui::balanceTooltipText ("  Freezes \t delay "), "Freezes delay");
    EXPECT_EQ (kelvane_ui::balanceTooltipText ("Word"), "Word");

    // The jitter tip is long enough to split in two, and joining its lines with a space gives the
    // original text back, so no word is lost or changed.
    const juce::String longTip = kelvane_ui::tooltipText ("jitter");
    const auto balanced = kelvane_ui::balanceTooltipText (longTip);
    const auto lines = juce::StringArray::fromLines (balanced);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines.joinIntoString (" "), longTip);
    // No other split comes closer to equal halves.
    const juce::Font font (12.0f);
    const auto words = juce::StringArray::fromTokens (longTip, " ", {});
    const float chosen = std::abs (font.getStringWidthFloat (lines[0]) - font.getStringWidthFloat (lines[1]));
    // Every split point k between words is tried, measured in a 12-point font; none may give
    // halves closer in width than the chosen split.
    for (int k = 1; k < words.size(); ++k)
    {
        juce::StringArray a, b;
        a.addArray (words, 0, k);
        b.addArray (words, k);
        EXPECT_LE (chosen, std::abs (font.getStringWidthFloat (a.joinIntoString (" ")) - font.getStringWidthFloat (b.joinIntoString (" ")))) << k;
    }

    // A tip that already holds a line break keeps its two lines; an unknown key has no tip.
    EXPECT_EQ (juce::StringArray::fromLines (kelvane_ui::balanceTooltipText ("Saturation\nand drive")).size(), 2);
    EXPECT_EQ (kelvane_ui::tooltipText ("nothing"), "");
}

TEST (Tooltips, BoxFollowsTheMouseAndIsPushedBackInsideTheParent)
{
    kelvane_ui::TooltipStyle style;
    const juce::Rectangle<int> parent (0, 0, 600, 400);
    // A free box sits 12 pixels right of and 18 below the mouse: (100, 100) gives (112, 118). Near
    // the bottom-right corner the two-line box is moved back inside the parent, and even a 40 by
    // 10 parent, lower than two lines, still contains it.
    const auto free = style.getTooltipBounds ("Freezes delay", { 100, 100 }, parent);
    EXPECT_EQ (free.getPosition(), juce::Point<int> (112, 118));
    const auto cornered = style.getTooltipBounds (kelvane_ui::tooltipText ("jitter"), { 595, 395 }, parent);
    EXPECT_TRUE (parent.contains (cornered)) << cornered.toString();
    EXPECT_GT (cornered.getHeight(), free.getHeight()); // two lines

    const auto tiny = style.getTooltipBounds (kelvane_ui::tooltipText ("jitter"), { 5, 5 }, { 0, 0, 40, 10 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 40, 10).contains (tiny));
}

TEST_F (EditorTest, TipsComeFromTheTableAndFromTheTipProperty)
{
    auto& c = content();
    // The window's getTipFor reads the sidechain switch's tip; the controls below are asked for
    // their own tooltip, and an empty string means the control shows none.
    kelvane_ui::TooltipWindow window (nullptr, 600);
    EXPECT_EQ (window.getTipFor (*c.sidechainSwitch), "Envelope source for DUCK and ENV");
    // The framework answers for tooltip clients only while the process is in front, so their own texts are read.
    EXPECT_EQ (c.lockButton.getTooltip(), "Freezes delay");
    EXPECT_EQ (c.lockSatKnob.getTooltip(), "Saturation");
    EXPECT_EQ (c.duckKnob.getTooltip(), "Sidechain");
    EXPECT_EQ (c.envelopeSlider.getTooltip(), "Envelope movement cutoff");
    EXPECT_EQ (c.lockTimeHandle->getTooltip(), "Adjusts locked loop time");
    EXPECT_EQ (c.jitterToggle.button.getTooltip(), kelvane_ui::tooltipText ("jitter"));
    EXPECT_EQ (c.muteSourceToggle.getTooltip(), "Mutes source signal");
    EXPECT_EQ (c.pingPongToggle.getTooltip(), "");
    EXPECT_EQ (c.undoButton.getTooltip(), "");
    EXPECT_EQ (c.feedbackKnob.getTooltip(), "");
}

//==============================================================================
TEST_F (EditorTest, HoverReadoutWalksUpToTheControlThatNamesAParameter)
{
    auto& c = content();
    const auto enter = [this] (juce::Component& from) { hover (from); };
    EXPECT_EQ (c.getScreenParameter(), "");
    // A bare child added inside the feedback knob names no parameter itself; hovering it walks up
    // to the knob and shows feedback.
    juce::Component inner;
    c.feedbackKnob.addChildComponent (inner);
    enter (inner);
    EXPECT_EQ (c.getScreenParameter(), "feedback");
    c.feedbackKnob.removeChildComponent (&inner);

    // Components that name no parameter, the content itself included, leave the last readout in
    // place instead of clearing it.
    for (auto* unnamed : { static_cast<juce::Component*> (c.inputTrim.get()), static_cast<juce::Component*> (&c.lockButton),
                           static_cast<juce::Component*> (&c.undoButton), static_cast<juce::Component*> (&c) })
    {
        enter (*unnamed);
        EXPECT_EQ (c.getScreenParameter(), "feedback");
    }
    enter (*c.timeKnob);
    EXPECT_EQ (c.getScreenParameter(), "time");
}

TEST_F (EditorTest, DraggingAKnobShowsItsParameterAndRightClickOpensValueEntry)
{
    auto& c = content();
    hover (*c.timeKnob);
    ASSERT_EQ (c.getScreenParameter(), "time");
    SyntheticMouse mouse (c.feedbackKnob);
    // A left-button drag of 20 pixels upward on the feedback knob moves the screen from time, set
    // by the hover above, to feedback.
    mouse.down ({ 23.0f, 23.0f });
    mouse.drag ({ 23.0f, 3.0f });
    mouse.up();
    EXPECT_EQ (c.getScreenParameter(), "feedback");

    SyntheticMouse right (c.filterFreqKnob);
    // The right button opens value entry on mouse-down alone, with no mouse-up; the field's id
    // names the control's parameter, filterEnv for the envelope slider.
    right.down ({ 20.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (c.getValueEditor().isVisible());
    EXPECT_EQ (c.getValueEditor().getComponentID(), "value-entry-filterHz");

    SyntheticMouse envelope (c.envelopeSlider);
    envelope.down ({ 50.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (c.getValueEditor().getComponentID(), "value-entry-filterEnv");
}

TEST_F (EditorTest, EnvelopeGlowFollowsActivityWhileAudioRunsAndFallsBackWhenItStops)
{
    auto& c = content();
    set (ids::filterHz, 500.0f);
    // Envelope activity and display cutoff are set on the processor directly; samplesProcessed
    // rising by 1600 between ticks is what tells the timer that audio is running.
    processor.envelopeActivity = 0.8f;
    processor.displayCutoffHz = 3000.0f;
    for (int tick = 1; tick <= 5; ++tick)
    {
        processor.samplesProcessed = tick * 1600;
        c.timerCallback();
    }
    // After five ticks the glow has reached the 0.8 activity and the filter curve shows the
    // processor's 3000 Hz rather than the knob's 500 Hz.
    EXPECT_NEAR (c.envelopeSlider.appearance.highlight, 0.8f, 0.01f);
    EXPECT_FLOAT_EQ (c.filterCurve.displayCutoff, 3000.0f);

    juce::Thread::sleep (200); // no new samples: the host has stopped
    // With the sample count unchanged for 200 ms, forty ticks bring the glow down to zero and the
    // curve back to the knob's 500 Hz.
    for (int tick = 0; tick < 40; ++tick)
        c.timerCallback();
    EXPECT_EQ (c.envelopeSlider.appearance.highlight, 0.0f);
    EXPECT_FLOAT_EQ (c.filterCurve.displayCutoff, 500.0f);
}

TEST_F (EditorTest, WindowScalesThePanelAndLetterboxesOtherShapes)
{
    // The default window is the 495 by 457 design panel at 1.2: 594 by 548.4, shown as 548.
    EXPECT_EQ (editor->getWidth(), 594);
    EXPECT_EQ (editor->getHeight(), 548);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 495.0 / 457.0, 1e-12);
    EXPECT_EQ (constrainer->getMinimumWidth(), 593); // the width of 548 at the aspect ratio, rounded down
    // The largest height is 457 at 2.4, 1096.8, which comes out as 1097.
    EXPECT_EQ (constrainer->getMaximumHeight(), 1097);

    struct Case
    {
        int w, h;
        float scale;
    };
    // 900 by 548 takes its scale from the height, 548 / 457 ≈ 1.199, and 594 by 900 from its
    // width, 1.2; the content always keeps its design bounds and only its transform changes.
    for (const auto& s : { Case { 594, 548, 1.2f }, { 1188, 1097, 2.4f }, { 900, 548, 548.0f / 457.0f }, { 594, 900, 1.2f } })
    {
        editor->setSize (s.w, s.h);
        EXPECT_NEAR (content().getTransform().mat00, s.scale, 1e-5f) << s.w << "x" << s.h;
        EXPECT_NEAR (content().getTransform().mat11, s.scale, 1e-5f);
        EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 495, 457));
    }

    editor->setSize (900, 548);
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // At 900 by 548 the panel is about 495 × 1.199 ≈ 594 pixels wide, so x 890 falls in the
    // letterbox of plain background while x 300 lies on the panel.
    EXPECT_EQ (picture.getPixelAt (890, 270), palette::background);
    EXPECT_NE (picture.getPixelAt (300, 270), palette::background);
}

TEST_F (EditorTest, ShadowLayerIsDrawnOncePerPixelScale)
{
    auto& c = content();
    const auto draw = [&] (float scale)
    {
        // Each paint at a new pixel scale makes the content build or reuse its knob shadow layer
        // for that scale.
        juce::Image image (juce::Image::ARGB, (int) (495 * scale), (int) (457 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, false);
    };
    draw (1.2f);
    const auto first = c.getKnobShadowLayer();
    EXPECT_EQ (first.getWidth(), 594);
    draw (1.2f);
    // A second paint at 1.2 must reuse the very same layer image, compared with ==, and 2.4 must
    // build one 495 × 2.4 = 1188 pixels wide.
    EXPECT_TRUE (c.getKnobShadowLayer() == first);
    draw (2.4f);
    EXPECT_EQ (c.getKnobShadowLayer().getWidth(), 1188);
}

//==============================================================================
TEST_F (EditorTest, UndoWithNothingToUndoChangesNothing)
{
    // The state is compared as XML before and after; the loop runs so that anything the click
    // leaves on the message queue is handled before the comparison.
    const auto before = processor.presetState.copyState().toXmlString();
    content().undoButton.triggerClick();
    runMessageLoop();
    EXPECT_EQ (processor.presetState.copyState().toXmlString(), before);
}

TEST_F (EditorTest, TimerFollowsLockAndTheRestoredPresetNameAndAdvancesTheMeters)
{
    auto& c = content();
    set (ids::lock, 1.0f);
    // The timer copies the lock parameter into the handle's locked flag.
    c.timerCallback();
    EXPECT_TRUE (c.lockTimeHandle->locked);

    // The host restores a project saved with another preset: the name follows without a preset load.
    DelayProcessor saved;
    saved.presetState.setPresetName ("Restored", nullptr);
    saved.presetState.getParameter (ids::feedback)->setValueNotifyingHost (0.25f);
    juce::MemoryBlock chunk;
    saved.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    c.timerCallback();
    EXPECT_EQ (c.presetCombo.getText(), "Restored");
    // Id 0 means no list entry is selected: the restored name is shown as text only.
    EXPECT_EQ (c.presetCombo.getSelectedId(), 0);
    EXPECT_NEAR (parameter (ids::feedback).getValue(), 0.25f, 1e-3f); // the restored value, not a preset's

    // The timer consumes the input peak: the meter takes the full-scale value and lights the 1.5 s
    // clip lamp, and the shared peak is reset to 0.
    processor.inputPeak[0] = 1.0f;
    c.timerCallback();
    EXPECT_FLOAT_EQ (c.getInputMeters()[0].clipTime, 1.5f);
    EXPECT_EQ (processor.inputPeak[0].load(), 0.0f);

    set (ids::filterHz, 1234.0f);
    // Envelope activity alone is not enough: without samplesProcessed advancing, the glow stays
    // off and the curve shows the knob's cutoff.
    processor.envelopeActivity = 1.0f;
    c.timerCallback(); // no audio has run: the envelope shows nothing
    EXPECT_EQ (c.envelopeSlider.appearance.highlight, 0.0f);
    EXPECT_FLOAT_EQ (c.filterCurve.displayCutoff, 1234.0f);
}

//==============================================================================
class PresetBar : public EditorTest
{
protected:
    // Writes a preset file with the preset extension into the user folder, creating the folder on
    // first use.
    void write (const juce::String& name, const juce::String& text)
    {
        userFolder.createDirectory();
        userFolder.getChildFile (name + ".kelvanepreset").replaceWithText (text);
    }

    // The id of the first item with that text, or 0 when there is none.
    int idOf (const juce::String& text)
    {
        auto& combo = content().presetCombo;
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i) == text)
                return combo.getItemId (i);
        return 0;
    }

    void choose (const juce::String& text)
    {
        auto& combo = content().presetCombo;
        // Selecting without notification and then calling onChange runs the combo's handler
        // synchronously within the test.
        combo.setSelectedId (idOf (text), juce::dontSendNotification);
        combo.onChange();
    }

    // Types the name into the open save window and presses Save.
    void saveAs (const juce::String& name)
    {
        // The Save button starts disabled; setting the name and calling onTextChange must enable
        // it, and the loop then runs for 60 ms to handle what the click queues.
        content().showSavePresetWindow();
        auto* window = dynamic_cast<PresetSaveWindow*> (content().getSaveWindow());
        ASSERT_NE (window, nullptr);
        EXPECT_FALSE (window->getSaveButton().isEnabled());
        window->getNameField().setText (name, true);
        window->getNameField().onTextChange();
        ASSERT_TRUE (window->getSaveButton().isEnabled());
        window->getSaveButton().triggerClick();
        runMessageLoop (60);
    }
};

TEST_F (PresetBar, ListsInitThenFilesAndLoadsTheChosenOne)
{
    write ("beta", validPreset);
    write ("Alpha", validPreset);
    // refreshPresetList is given the name to show as current; INIT comes first and the files
    // follow sorted without regard to case, Alpha before beta, with beta's item id 11.
    content().refreshPresetList ("INIT");
    auto& combo = content().presetCombo;
    ASSERT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (combo.getItemText (0), "INIT");
    EXPECT_EQ (combo.getItemText (1), "Alpha");
    EXPECT_EQ (combo.getItemId (2), 11);

    choose ("beta");
    // Loading applies the file's delayMs; the timer then shows the file's name, not the name
    // attribute inside it.
    EXPECT_NEAR (value (ids::delayMs), 812.3f, 0.05f);
    content().timerCallback();
    EXPECT_EQ (combo.getText(), "beta");
    EXPECT_EQ (combo.getSelectedId(), 11);

    // Reselecting the current preset reverts the edits made since.
    set (ids::feedback, 0.1f);
    // Choosing the preset already selected loads it again, so feedback goes from 0.1 back to the
    // file's 0.7, and INIT then brings back the starting 375 ms.
    choose ("beta");
    EXPECT_NEAR (value (ids::feedback), 0.7f, 1e-4f);

    choose ("INIT");
    EXPECT_NEAR (value (ids::delayMs), 375.0f, 0.05f);
}

TEST_F (PresetBar, WithNoFilesTheMenuHoldsInitAndASeparator)
{
    content().refreshPresetList ("INIT");
    std::vector<bool> separators;
    for (juce::PopupMenu::MenuItemIterator it (*content().presetCombo.getRootMenu()); it.next();)
        separators.push_back (it.getItem().isSeparator);
    // Even with no files the menu has INIT followed by a separator.
    EXPECT_EQ (separators, (std::vector<bool> { false, true }));
}

TEST_F (PresetBar, FailedLoadShowsTheMessageAndChangesNothing)
{
    // The alert is a desktop window, so requireWindows skips the test when there is no display.
    requireWindows();
    // Unclosed XML with a non-numeric value: the load fails, the delay time keeps 500 ms, and an
    // alert named Preset shows the message.
    write ("Broken", "<PARAMS><PARAM id=\"delayMs\" value=\"oops\"/>");
    content().refreshPresetList ("INIT");
    set (ids::delayMs, 500.0f);
    choose ("Broken");
    EXPECT_NEAR (value (ids::delayMs), 500.0f, 0.05f);
    auto* box = dynamic_cast<juce::AlertWindow*> (activeModal());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Preset");
    EXPECT_EQ (messageOf (*box), "Could not load this preset. The file is invalid or unreadable.");
    // The alert is dismissed and the loop run so that it is gone before the test ends.
    box->exitModalState (0);
    runMessageLoop();
    EXPECT_EQ (activeModal(), nullptr);
}

TEST_F (PresetBar, SavingUnderAnExistingNameAddsANumberedFileAndSelectsIt)
{
    requireWindows();
    saveAs ("Warm");
    // The second save under Warm keeps the first file, writes Warm(2), selects it in the combo and
    // closes the save window.
    saveAs ("Warm");
    EXPECT_TRUE (userFolder.getChildFile ("Warm.kelvanepreset").existsAsFile());
    EXPECT_TRUE (userFolder.getChildFile ("Warm(2).kelvanepreset").existsAsFile());
    auto& combo = content().presetCombo;
    EXPECT_EQ (combo.getText(), "Warm(2)");
    EXPECT_EQ (combo.getSelectedId(), idOf ("Warm(2)"));
    EXPECT_EQ (content().getSaveWindow(), nullptr);
}

TEST_F (PresetBar, NameOfOnlyForbiddenCharactersIsRefusedWithAMessage)
{
    requireWindows();
    // The Save button enables for these characters, but with them removed nothing is left, and
    // saving shows an alert instead of writing a file.
    saveAs ("<>:?*");
    auto* box = dynamic_cast<juce::AlertWindow*> (activeModal());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageOf (*box), "Enter a preset name.");
    box->exitModalState (0);
    runMessageLoop();
}

TEST_F (PresetBar, SaveButtonWaitsForANameAndPressingSaveAgainRaisesTheSameWindow)
{
    requireWindows();
    content().showSavePresetWindow();
    auto* window = dynamic_cast<PresetSaveWindow*> (content().getSaveWindow());
    ASSERT_NE (window, nullptr);
    // The save window is 360 by 178; a name of only spaces keeps Save disabled, and Return is
    // consumed but leaves the window open.
    EXPECT_EQ (window->getWidth(), 360);
    EXPECT_EQ (window->getHeight(), 178);
    window->getNameField().setText ("   ", false);
    window->getNameField().onTextChange();
    EXPECT_FALSE (window->getSaveButton().isEnabled());
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    runMessageLoop();
    EXPECT_EQ (content().getSaveWindow(), window);

    // Asking for the save window again returns the one already open, and Escape closes it.
    content().showSavePresetWindow();
    EXPECT_EQ (content().getSaveWindow(), window);
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    runMessageLoop();
    EXPECT_EQ (content().getSaveWindow(), nullptr);
}

TEST_F (PresetBar, MenusOpenAsWindowsAndDismissingThemChangesNothing)
{
    requireWindows();
    auto& c = content();
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (true); // a menu closes itself while no window of ours has the focus
    set (ids::sync, 1.0f); // the time knob's value entry is then the menu of divisions
    const auto before = processor.presetState.copyState().toXmlString();
    auto& desktop = juce::Desktop::getInstance();
    // Each open menu adds one component to the desktop, so comparing the count with the starting
    // number tells whether a menu is showing.
    const int windows = desktop.getNumComponents();
    const auto menuShows = [&] (bool open)
    {
        return runMessageLoopUntil ([&] { return (desktop.getNumComponents() == windows + 1) == open; });
    };

    c.presetCombo.showPopup(); // as Return on the combo does: the menu opens on a later message
    EXPECT_TRUE (menuShows (true));
    EXPECT_TRUE (c.presetCombo.isPopupActive());
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (menuShows (false));
    runMessageLoop (50);
    EXPECT_FALSE (c.presetCombo.isPopupActive());

    SyntheticMouse right (*c.timeKnob);
    // With sync on, right-clicking the time knob opens the division menu instead of the text
    // field; dismissing both menus leaves the state XML as it was.
    right.down ({ 62.0f, 62.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (menuShows (true));
    EXPECT_FALSE (c.getValueEditor().isVisible());
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (menuShows (false));
    EXPECT_EQ (processor.presetState.copyState().toXmlString(), before);
}

TEST_F (PresetBar, ClosingTheEditorWithAMenuOpenClosesTheMenuAndChangesNothing)
{
    requireWindows();
    set (ids::sync, 1.0f);
    const auto before = processor.presetState.copyState().toXmlString();
    auto& desktop = juce::Desktop::getInstance();
    const int othersOnDesktop = desktop.getNumComponents();

    // The two ways a menu opens: from the preset combo, and from a right-click on the time knob
    // with sync on.
    const std::function<void (KelvaneContent&)> openers[] {
        [] (KelvaneContent& c) { c.presetCombo.showPopup(); },
        [] (KelvaneContent& c) { SyntheticMouse (*c.timeKnob).down ({ 62.0f, 62.0f }, juce::ModifierKeys::rightButtonModifier); },
    };
    for (const auto& open : openers)
    {
        editor = std::make_unique<DelayEditor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true); // a menu closes itself while no window of ours has the focus
        open (content());
        // Plus two counts the editor's own window and its menu; destroying the editor must take
        // both off the desktop.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() == othersOnDesktop + 2; }));

        editor.reset();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() == othersOnDesktop; }));
    }
    EXPECT_EQ (processor.presetState.copyState().toXmlString(), before);
}

TEST_F (PresetBar, ClosingTheEditorWithTheSaveWindowOpenCancelsTheSave)
{
    requireWindows();
    content().showSavePresetWindow();
    auto* window = dynamic_cast<PresetSaveWindow*> (content().getSaveWindow());
    ASSERT_NE (window, nullptr);
    // A name is typed but Save is never pressed; destroying the editor must delete the window,
    // write no file and leave nothing modal.
    window->getNameField().setText ("Never", true);
    window->getNameField().onTextChange();
    juce::Component::SafePointer<juce::Component> watched (window);
    editor.reset();
    runMessageLoop (60);
    EXPECT_EQ (watched, nullptr);
    EXPECT_FALSE (userFolder.getChildFile ("Never.kelvanepreset").exists());
    EXPECT_EQ (activeModal(), nullptr);
}

//==============================================================================
TEST (EditorLifetime, OpensAndClosesRepeatedlyWhileAudioRunsWithoutLeaking)
{
    DelayProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    // A separate thread feeds noise blocks to processBlock for as long as editors are opened and
    // closed on the message thread.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // A fixed seed makes the noise the same on every run.
        juce::Random random (7);
        while (running)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
        }
    });

    const auto openAndClose = [&]
    {
        // Each round builds the editor through the processor, runs three timer ticks, paints a
        // snapshot and runs the message loop briefly before the editor is destroyed.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& content = dynamic_cast<DelayEditor&> (*editor).getContent();
        for (int tick = 0; tick < 3; ++tick)
            content.timerCallback();
        (void) editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    };
    // Three warm-up rounds come before the measurement so that allocations made once per process
    // are not counted.
    for (int i = 0; i < 3; ++i)
        openAndClose();
    // The process-wide knob frames fill in behind the first editor; they are not the editor's to lose.
    graphiteFrameBank()->waitForAllFrames();
    sculptedTimeKnob()->waitForAllFrames();
    // uordblks is glibc's count of bytes in allocated blocks; its growth across twelve rounds
    // measures what the editors leave behind.
    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < 12; ++i)
        openAndClose();
    const auto after = mallinfo2().uordblks;
    running = false;
    audio.join();

    // One editor holds several megabytes of pictures; twelve lost ones could not hide.
    EXPECT_LT ((double) after - (double) before, 2.0e6);
    // Samples must have been processed, so the audio thread really ran alongside the editors.
    EXPECT_GT (processor.samplesProcessed.load(), 0);
}
