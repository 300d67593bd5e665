// The editor under a user's hands: real pointer, button, wheel and key
// events on the display, through the framework's own event handling.

#include "RealInputHarness.h"
#include "ImageHelpers.h"

#include "processor/ParameterLayout.h"

#include <cmath>
#include <set>

using namespace kelvane;

namespace
{
juce::String describe (juce::Point<float> p)
{
    return "(" + juce::String (p.x) + ", " + juce::String (p.y) + ")";
}
} // namespace

//==============================================================================
// Keys act only on what visibly has the keyboard: a click on a control or on
// the panel never leaves a button behind it that Return or Space would press.
TEST_F (RealInputTest, ReturnAndSpaceAfterAClickPressNoHiddenButton)
{
    auto& c = content();
    struct Case
    {
        const char* what;
        juce::Point<float> clickAt;
        KeySym key;
        const char* id; // the parameter the click changed, which the key must leave alone
    };
    const Case cases[] {
        { "the panel", quietSpot, XK_Return, nullptr },
        { "the display", displaySpot, XK_Return, nullptr },
        { "LOCK", centreOf (c.lockButton), XK_Return, ids::lock },
        { "MS", centreOf (*c.syncSwitch) + juce::Point<float> (40.0f, 0.0f), XK_space, ids::sync },
        { "the power chip", centreOf (*c.bypassChip), XK_space, ids::bypass },
        { "the power chip", centreOf (*c.bypassChip), XK_Return, ids::bypass },
    };
    for (const auto& test : cases)
    {
        drag (centreOf (c.feedbackKnob), { 0, -30 });
        const float dragged = value (ids::feedback);
        click (test.clickAt);
        const float clicked = test.id != nullptr ? value (test.id) : 0.0f;
        type (test.key);
        runMessageLoop (100);
        EXPECT_FLOAT_EQ (value (ids::feedback), dragged) << test.what;
        if (test.id != nullptr)
        {
            EXPECT_EQ (value (test.id), clicked) << test.what;
        }
        EXPECT_EQ (dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent()), nullptr) << test.what;
        type (XK_Escape);
    }
}

TEST_F (RealInputTest, ReturnAfterAnEntryDoesNotUndoIt)
{
    auto& c = content();
    drag (centreOf (c.mixKnob), { 0, -20 });
    const float mix = value (ids::mix);
    click (centreOf (c.feedbackKnob), 3);
    ASSERT_TRUE (valueEntryOpen());
    type ("0.2");
    type (XK_Return);
    EXPECT_FALSE (valueEntryOpen());
    EXPECT_NEAR (value (ids::feedback), 0.2f, 1e-4f);
    type (XK_Return);
    runMessageLoop (100);
    EXPECT_NEAR (value (ids::feedback), 0.2f, 1e-4f);
    EXPECT_EQ (value (ids::mix), mix);
}

//==============================================================================
// Any mouse-down outside the open value field closes it without writing, and
// what was pressed acts as it would have without the field.
TEST_F (RealInputTest, ValueFieldClosesWithoutWritingOnAnyClickElsewhere)
{
    auto& c = content();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* id; // a parameter the press itself changes
    };
    const Case cases[] {
        { "the panel", [&] { click (quietSpot); }, nullptr },
        { "the display", [&] { click (displaySpot); }, nullptr },
        { "a drag on MIX", [&] { drag (centreOf (c.mixKnob), { 0, -20 }); }, ids::mix },
        { "LOCK", [&] { click (centreOf (c.lockButton)); }, ids::lock },
    };
    for (const auto& test : cases)
    {
        type (XK_Escape);
        const float before = value (ids::feedback);
        const float pressedBefore = test.id != nullptr ? value (test.id) : 0.0f;
        click (centreOf (c.feedbackKnob), 3);
        ASSERT_TRUE (valueEntryOpen()) << test.what;
        type ("0.2");
        test.act();
        EXPECT_FALSE (valueEntryOpen()) << test.what;
        const float pressedAfter = test.id != nullptr ? value (test.id) : 0.0f;
        if (test.id != nullptr)
        {
            EXPECT_NE (pressedAfter, pressedBefore) << test.what;
        }
        type (XK_Return);
        runMessageLoop (100);
        EXPECT_FLOAT_EQ (value (ids::feedback), before) << test.what;
        if (test.id != nullptr)
        {
            EXPECT_EQ (value (test.id), pressedAfter) << "Return after " << test.what;
        }
    }

    // A right click on another knob moves the field there; the first field's
    // late report of its lost focus does not close the new one.
    type (XK_Escape);
    click (centreOf (c.feedbackKnob), 3);
    click (centreOf (c.mixKnob), 3);
    runMessageLoop (100);
    ASSERT_TRUE (valueEntryOpen());
    EXPECT_EQ (c.getValueEditor().getComponentID(), "value-entry-mix");
}

//==============================================================================
// Only a real double click of the left button, both clicks without moving,
// resets a knob.
TEST_F (RealInputTest, OnlyAStillLeftDoubleClickResetsAKnob)
{
    auto& c = content();
    set (ids::sync, 0.0f);
    struct Knob
    {
        const char* id;
        juce::Component& control;
        float start;
    };
    const Knob knobs[] {
        { ids::filterHz, c.filterFreqKnob, 5288.0f },
        { ids::outGain, c.outputKnob, -5.6f },
        { ids::delayMs, *c.timeKnob, 1262.0f },
    };
    for (const auto& knob : knobs)
    {
        const float defaultValue = parameter (knob.id).convertFrom0to1 (parameter (knob.id).getDefaultValue());
        // Below the value field, which opens over the knob's middle, so that
        // every press lands on the knob.
        const auto at = centreOf (knob.control) + juce::Point<float> (0.0f, 13.0f);

        set (knob.id, knob.start);
        drag (at, { 0, -3 });
        drag (at, { 0, -3 }, true);
        EXPECT_NE (value (knob.id), defaultValue) << knob.id << ": two quick nudges";

        set (knob.id, knob.start);
        click (at, 3);
        click (at, 3, true);
        type (XK_Escape);
        EXPECT_FLOAT_EQ (value (knob.id), knob.start) << knob.id << ": two right clicks";

        click (at, 3);
        type (XK_Escape);
        click (at, 3, true);
        type (XK_Escape);
        EXPECT_FLOAT_EQ (value (knob.id), knob.start) << knob.id << ": right click, Escape, right click";

        ASSERT_FALSE (valueEntryOpen()) << knob.id;
        doubleClick (at);
        EXPECT_NEAR (value (knob.id), defaultValue, 0.01f) << knob.id << ": double click";
    }
}

// The envelope slider's thumb jumps to a press, which is no movement of the
// hand: a still double click anywhere on its track still resets it.
TEST_F (RealInputTest, AStillDoubleClickResetsTheEnvelopeSlider)
{
    auto& c = content();
    auto& slider = c.envelopeSlider;
    for (const double at : { 2.0, -3.0 })
    {
        set (ids::filterEnv, 1.0f);
        runMessageLoop (50);
        const auto spot = c.getLocalPoint (&slider, juce::Point<float> ((float) slider.getPositionOfValue (at), slider.getHeight() * 0.5f));
        doubleClick (spot);
        EXPECT_NEAR (value (ids::filterEnv), 0.0f, 1e-4f) << "double click at " << at;
    }
}

//==============================================================================
// Where the envelope slider's bounds lie over a knob's body, the knob answers.
TEST_F (RealInputTest, KnobBodiesUnderTheEnvelopeSliderAnswerTheirOwnDrags)
{
    auto& c = content();
    for (auto* knob : { &c.filterResKnob, &c.filterFreqKnob })
    {
        const auto rim = centreOf (*knob) - juce::Point<float> (0.0f, 15.5f);
        ASSERT_TRUE (c.getLocalArea (&c.envelopeSlider, c.envelopeSlider.getLocalBounds()).toFloat().contains (rim));
        const float envelope = value (ids::filterEnv);
        const float before = (float) knob->getValue();
        drag (rim, { 0, -20 });
        EXPECT_EQ (value (ids::filterEnv), envelope) << knob->getName() << " at " << describe (rim);
        EXPECT_GT (knob->getValue(), before) << knob->getName();
    }
}

//==============================================================================
// Closing the editor in the middle of a drag ends the host gesture the drag began.
TEST_F (RealInputTest, ClosingTheEditorMidDragEndsEveryGesture)
{
    struct Control
    {
        const char* id;
        std::function<juce::Component& (KelvaneContent&)> control;
    };
    const Control controls[] {
        { ids::feedback, [] (KelvaneContent& c) -> juce::Component& { return c.feedbackKnob; } },
        { ids::filterEnv, [] (KelvaneContent& c) -> juce::Component& { return c.envelopeSlider; } },
        { ids::inGain, [] (KelvaneContent& c) -> juce::Component& { return *c.inputTrim; } },
        { ids::division, [] (KelvaneContent& c) -> juce::Component& { return *c.timeKnob; } },
        { ids::delayMs, [] (KelvaneContent& c) -> juce::Component& { return *c.timeKnob; } },
    };
    for (const auto& test : controls)
    {
        // The time knob drags the division while sync is on and the free time while it is off.
        set (ids::sync, juce::String (test.id) == ids::delayMs ? 0.0f : 1.0f);
        GestureCounter gestures (parameter (test.id));
        auto& control = test.control (content());
        auto at = centreOf (control);
        if (juce::String (test.id) == ids::inGain)
            at.y = quendra::InputTrimControl::thumbY (value (ids::inGain));
        moveTo (at);
        press();
        moveBy ({ 0, -12 });
        EXPECT_EQ (gestures.begins, 1) << test.id;
        editor.reset();
        EXPECT_EQ (gestures.ends, gestures.begins) << test.id;
        // The button comes up over a new window, so the framework sees it come up.
        editor = std::make_unique<DelayEditor> (processor);
        showEditor();
        release();
    }
}

//==============================================================================
// Arrow keys after choosing a preset never load another one on their own.
TEST_F (RealInputTest, ArrowKeysAfterChoosingAPresetLoadNothing)
{
    set (ids::feedback, 0.3f);
    ASSERT_TRUE (processor.savePreset ("Alpha").wasOk());
    set (ids::feedback, 0.6f);
    ASSERT_TRUE (processor.savePreset ("Beta").wasOk());
    set (ids::feedback, 0.1f);
    reopenEditor();
    auto& desktop = juce::Desktop::getInstance();
    const int windows = desktop.getNumComponents();

    click (centreOf (content().presetCombo));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() > windows; }));
    ASSERT_TRUE (clickMenuItem ("Alpha"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor.presetState.getPresetName() == "Alpha"; }));
    runMessageLoopUntil ([&] { return desktop.getNumComponents() == windows; });

    for (const KeySym key : std::initializer_list<KeySym> { XK_Up, XK_Down, XK_Down })
    {
        type (key);
        runMessageLoop (100);
        EXPECT_EQ (processor.presetState.getPresetName(), "Alpha");
        EXPECT_NEAR (value (ids::feedback), 0.3f, 1e-4f);
        if (desktop.getNumComponents() > windows)
            type (XK_Escape);
        runMessageLoopUntil ([&] { return desktop.getNumComponents() == windows; });
    }
}

//==============================================================================
// The undo history holds the user's own steps: never the host's automation,
// one step per key press, the newest change first, and a run of wheel notches
// as one step.
TEST_F (RealInputTest, UndoUndoesTheUsersOwnStepsOnly)
{
    auto& c = content();
    const auto undoButton = centreOf (c.undoButton);
    for (const float mix : { 0.2f, 0.7f })
    {
        set (ids::mix, mix);
        runMessageLoop (300);
    }
    click (undoButton);
    EXPECT_FLOAT_EQ (value (ids::mix), 0.7f) << "automation alone";
    EXPECT_FALSE (processor.undoManager.canUndo());

    const float start = value (ids::feedback);
    drag (centreOf (c.feedbackKnob), { 0, -30 });
    set (ids::mix, 0.9f);
    runMessageLoop (300);
    click (undoButton);
    EXPECT_FLOAT_EQ (value (ids::feedback), start) << "the drag";
    EXPECT_FLOAT_EQ (value (ids::mix), 0.9f) << "automation during the drag's step";

    drag (centreOf (c.feedbackKnob), { 0, -30 });
    const float afterFirst = value (ids::feedback);
    drag (centreOf (c.feedbackKnob), { 0, -30 });
    click (undoButton, 1, true);
    EXPECT_FLOAT_EQ (value (ids::feedback), afterFirst) << "undo right after a change";
}

TEST_F (RealInputTest, KeysOnEnvAndInputAreGesturesAndStepsOfTheirOwn)
{
    auto& c = content();
    struct Control
    {
        const char* id;
        juce::Component& control;
        KeySym key;
    };
    const Control controls[] {
        { ids::filterEnv, c.envelopeSlider, XK_Right },
        { ids::inGain, *c.inputTrim, XK_Up },
    };
    for (const auto& test : controls)
    {
        GestureCounter gestures (parameter (test.id));
        auto at = centreOf (test.control);
        if (juce::String (test.id) == ids::inGain)
            at.y = quendra::InputTrimControl::thumbY (value (ids::inGain));
        drag (at, { 12, -12 });
        const float dragged = value (test.id);
        type (test.key);
        const float once = value (test.id);
        type (test.key);
        EXPECT_GT (value (test.id), once) << test.id;
        EXPECT_GT (once, dragged) << test.id;
        EXPECT_EQ (gestures.begins, 3) << test.id;
        EXPECT_EQ (gestures.ends, 3) << test.id;
        click (centreOf (c.undoButton));
        EXPECT_FLOAT_EQ (value (test.id), once) << test.id;
        click (centreOf (c.undoButton));
        EXPECT_FLOAT_EQ (value (test.id), dragged) << test.id;
    }
}

TEST_F (RealInputTest, WheelNotchesWithoutAPauseAreOneStep)
{
    auto& c = content();
    const auto at = centreOf (c.feedbackKnob);
    const float start = value (ids::feedback);
    wheel (at, 3);
    runMessageLoop (UserSlider::wheelPauseMs + 200);
    const float afterFirstRun = value (ids::feedback);
    ASSERT_GT (afterFirstRun, start);
    wheel (at, 2);
    runMessageLoop (UserSlider::wheelPauseMs + 200);
    ASSERT_GT (value (ids::feedback), afterFirstRun);

    click (centreOf (c.undoButton));
    EXPECT_FLOAT_EQ (value (ids::feedback), afterFirstRun);
    click (centreOf (c.undoButton));
    EXPECT_FLOAT_EQ (value (ids::feedback), start);
}

//==============================================================================
// Tab reaches every knob; a knob with the keyboard shows it, steps with the
// arrows and opens value entry with Return. The lock handle is a stop only
// while it is locked, since it ignores keys otherwise.
TEST_F (RealInputTest, TabReachesEveryKnobAndAFocusedKnobShowsIt)
{
    auto& c = content();
    click (quietSpot);
    std::set<juce::Component*> reached;
    for (int i = 0; i < 40; ++i)
    {
        type (XK_Tab);
        reached.insert (juce::Component::getCurrentlyFocusedComponent());
    }
    for (juce::Component* knob : std::initializer_list<juce::Component*> { &c.feedbackKnob, &c.mixKnob, &c.widthKnob, &c.lockSatKnob, &c.lockRingKnob, &c.duckKnob,
                                   &c.duckAttackKnob, &c.duckReleaseKnob, &c.filterFreqKnob, &c.filterResKnob, &c.outputKnob,
                                   static_cast<juce::Component*> (c.timeKnob.get()) })
        EXPECT_EQ (reached.count (knob), 1u) << knob->getName();
    EXPECT_EQ (reached.count (c.lockTimeHandle.get()), 0u);

    const auto ring = c.getLocalArea (&c.mixKnob, c.mixKnob.getLocalBounds()).expanded (3);
    const auto unfocused = c.createComponentSnapshot (ring);
    while (juce::Component::getCurrentlyFocusedComponent() != &c.mixKnob)
        type (XK_Tab);
    runMessageLoop (100);
    EXPECT_FALSE (testimages::samePixels (c.createComponentSnapshot (ring), unfocused));

    const float mix = value (ids::mix);
    type (XK_Up);
    EXPECT_GT (value (ids::mix), mix);
    type (XK_Return);
    EXPECT_TRUE (valueEntryOpen());
    EXPECT_EQ (c.getValueEditor().getComponentID(), "value-entry-mix");
    type (XK_Escape);

    set (ids::lock, 1.0f);
    runMessageLoop (100);
    reached.clear();
    for (int i = 0; i < 40; ++i)
    {
        type (XK_Tab);
        reached.insert (juce::Component::getCurrentlyFocusedComponent());
    }
    EXPECT_EQ (reached.count (c.lockTimeHandle.get()), 1u);
}

//==============================================================================
// What a screen reader reads for each control: its title, its role and its
// value in words.
TEST_F (RealInputTest, ScreenReadersHearTitleRoleAndValueWithUnit)
{
    auto& c = content();
    set (ids::sync, 0.0f);
    struct Case
    {
        juce::Component& control;
        const char* title;
        juce::AccessibilityRole role;
        const char* value;
    };
    const Case cases[] {
        { c.feedbackKnob, "Feedback", juce::AccessibilityRole::slider, "40 %" },
        { c.filterFreqKnob, "Filter Freq", juce::AccessibilityRole::slider, "20 Hz" },
        { c.outputKnob, "Output", juce::AccessibilityRole::slider, "0 dB" },
        { *c.timeKnob, "Delay Time", juce::AccessibilityRole::slider, "375 ms" },
        { c.envelopeSlider, "Filter Envelope", juce::AccessibilityRole::slider, "0 oct" },
        { *c.inputTrim, "Input gain", juce::AccessibilityRole::slider, "0 dB" },
        { *c.syncSwitch, "Tempo Sync", juce::AccessibilityRole::toggleButton, "off" },
        { *c.sidechainSwitch, "Duck Source", juce::AccessibilityRole::toggleButton, "Input" },
        { *c.filterTypeSwitch, "Filter mode", juce::AccessibilityRole::slider, "HP" },
        { *c.bypassChip, "Power", juce::AccessibilityRole::toggleButton, "on" },
        { *c.lockTimeHandle, "Locked loop time", juce::AccessibilityRole::slider, "0 %" },
    };
    for (const auto& test : cases)
    {
        auto* handler = test.control.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << test.title;
        EXPECT_EQ (handler->getTitle(), test.title);
        EXPECT_EQ (handler->getRole(), test.role) << test.title;
        ASSERT_NE (handler->getValueInterface(), nullptr) << test.title;
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), test.value) << test.title;
    }

    click (centreOf (*c.bypassChip));
    EXPECT_EQ (c.bypassChip->getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "off");
    for (juce::Button* toggle : { static_cast<juce::Button*> (&c.lockButton), static_cast<juce::Button*> (&c.pingPongToggle) })
    {
        auto* handler = toggle->getAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton) << toggle->getTitle();
        EXPECT_FALSE (handler->getCurrentState().isChecked()) << toggle->getTitle();
    }
    EXPECT_EQ (c.lockButton.getAccessibilityHandler()->getTitle(), "Lock");
}

//==============================================================================
// Shift-drag moves every knob and slider a quarter as far.
TEST_F (RealInputTest, ShiftDragIsFineAdjustmentEverywhere)
{
    auto& c = content();
    set (ids::sync, 0.0f);
    struct Control
    {
        const char* id;
        juce::Component& control;
        juce::Point<int> travel;
    };
    const Control controls[] {
        { ids::feedback, c.feedbackKnob, { 0, -40 } },
        { ids::outGain, c.outputKnob, { 0, -40 } },
        { ids::delayMs, *c.timeKnob, { 0, -40 } },
        { ids::filterEnv, c.envelopeSlider, { 40, 0 } },
        { ids::inGain, *c.inputTrim, { 0, -10 } },
    };
    for (const auto& test : controls)
    {
        auto& p = parameter (test.id);
        const auto normalisedMove = [&] (bool shift)
        {
            setFromHost (test.id, p.convertFrom0to1 (p.getDefaultValue()));
            runMessageLoop (50);
            auto at = centreOf (test.control);
            if (juce::String (test.id) == ids::inGain)
                at.y = quendra::InputTrimControl::thumbY (value (ids::inGain));
            if (shift)
                keyDown (XK_Shift_L);
            moveTo (at);
            press();
            const float pressed = p.getValue();
            moveBy (test.travel);
            release();
            if (shift)
                keyUp (XK_Shift_L);
            return p.getValue() - pressed;
        };
        const float plain = normalisedMove (false);
        const float fine = normalisedMove (true);
        ASSERT_GT (plain, 0.0f) << test.id;
        EXPECT_NEAR (fine / plain, 0.25f, 0.05f) << test.id;
    }
}

//==============================================================================
// A press dragged off a toggle before it comes up, or made with the right or
// middle button, toggles nothing.
TEST_F (RealInputTest, ClicksThatCancelOrUseOtherButtonsToggleNothing)
{
    auto& c = content();
    struct Case
    {
        const char* what;
        juce::Component& control;
        juce::Point<float> offset;
        const char* id;
    };
    const Case cases[] {
        { "power chip", *c.bypassChip, {}, ids::bypass },
        { "MS side", *c.syncSwitch, { 40.0f, 0.0f }, ids::sync },
        { "EXT side", *c.sidechainSwitch, { 30.0f, 0.0f }, ids::scSource },
        { "LOCK", c.lockButton, {}, ids::lock },
        { "PING PONG", c.pingPongToggle, { 0.0f, -6.0f }, ids::pingPong },
        { "filter LP", *c.filterTypeSwitch, { -10.0f, 18.0f }, ids::filterType },
    };
    for (const auto& test : cases)
    {
        const auto at = centreOf (test.control) + test.offset;
        const float before = value (test.id);
        for (const unsigned int button : { 3u, 2u })
        {
            click (at, button);
            type (XK_Escape);
            EXPECT_EQ (value (test.id), before) << test.what << ", button " << button;
        }
        moveTo (at);
        press();
        moveBy ({ 0, 90 });
        release();
        if (juce::String (test.id) != ids::filterType) // the lever follows the pointer while pressed
        {
            EXPECT_EQ (value (test.id), before) << test.what << ", dragged off";
        }
        click (at);
        EXPECT_NE (value (test.id), before) << test.what << ", a left click";
    }
}

//==============================================================================
// A knob's full turn takes the same hand movement whatever the window's size.
TEST_F (RealInputTest, KnobsTakeTheSameHandTravelAtEverySize)
{
    set (ids::sync, 0.0f);
    const auto turn = [this] (const char* id, std::function<juce::Component& ()> knob)
    {
        auto& p = parameter (id);
        setFromHost (id, p.convertFrom0to1 (p.getDefaultValue()));
        runMessageLoop (50);
        const float before = p.getValue();
        drag (centreOf (knob()), { 0, -60 });
        return p.getValue() - before;
    };
    const auto knobs = [this] (const char* id) -> juce::Component&
    {
        return juce::String (id) == ids::delayMs ? static_cast<juce::Component&> (*content().timeKnob) : content().feedbackKnob;
    };
    for (const char* id : { ids::feedback, ids::delayMs })
    {
        reopenEditor (594, 548);
        const float small = turn (id, [&]() -> juce::Component& { return knobs (id); });
        reopenEditor (1188, 1097);
        const float large = turn (id, [&]() -> juce::Component& { return knobs (id); });
        EXPECT_GT (small, 0.0f) << id;
        EXPECT_NEAR (large / small, 1.0f, 0.05f) << id;
    }
}

//==============================================================================
// Alt-click resets the time knob and the lock handle as it does the other
// knobs, and the input trim takes a typed value like every value control.
TEST_F (RealInputTest, AltClickResetsTimeAndHandleAndInputTakesTypedValues)
{
    auto& c = content();
    set (ids::sync, 0.0f);
    set (ids::delayMs, 1262.0f);
    set (ids::lock, 1.0f);
    set (ids::lockTimeOffset, 10.0f);
    runMessageLoop (100);

    const float angle = KelvaneLockTimeHandle::angleForValue (10.0f);
    const auto grip = c.getLocalPoint (c.lockTimeHandle.get(), juce::Point<float> (56.0f + 50.0f * std::sin (angle), 56.0f - 50.0f * std::cos (angle)));
    // The handle learns of the lock on the editor's next timer tick.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return c.getComponentAt (grip.roundToInt()) == c.lockTimeHandle.get(); }));
    keyDown (XK_Alt_L);
    click (centreOf (*c.timeKnob));
    click (grip);
    keyUp (XK_Alt_L);
    EXPECT_NEAR (value (ids::delayMs), 375.0f, 0.01f);
    EXPECT_NEAR (value (ids::lockTimeOffset), 0.0f, 0.01f);

    moveTo ({ centreOf (*c.inputTrim).x, quendra::InputTrimControl::thumbY (value (ids::inGain)) });
    press (3);
    release (3);
    ASSERT_TRUE (valueEntryOpen());
    EXPECT_EQ (c.getValueEditor().getComponentID(), "value-entry-inGain");
    type ("-6");
    type (XK_Return);
    EXPECT_NEAR (value (ids::inGain), -6.0f, 0.01f);
}

//==============================================================================
// The preset menu with many presets: every menu it opens lies on the screen
// with all its items in view, and a preset deep in the list is two clicks away.
TEST_F (RealInputTest, FiveHundredPresetsStayWithinReachInThePresetMenu)
{
    ASSERT_TRUE (processor.savePreset ("Seed").wasOk());
    const auto seed = userFolder.getChildFile ("Seed.kelvanepreset");
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE (seed.copyFileTo (userFolder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 3) + ".kelvanepreset")));
    ASSERT_TRUE (seed.deleteFile());

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    const auto allInView = [&]
    {
        for (auto* item : openMenuItems())
        {
            const auto bounds = item->getScreenBounds();
            if (! screen.contains (bounds) || ! item->getTopLevelComponent()->getScreenBounds().contains (bounds))
                return false;
        }
        return true;
    };

    const juce::String wanted = "Preset 377";
    click (centreOf (content().presetCombo));
    ASSERT_TRUE (runMessageLoopUntil ([] { return findMenuItem ("INIT") != nullptr; }));
    EXPECT_TRUE (allInView());
    juce::Component* group = nullptr;
    for (auto* item : openMenuItems())
    {
        const auto range = juce::StringArray::fromTokens (titleOf (*item), juce::String::fromUTF8 ("\xe2\x80\x93"), {});
        if (range.size() == 2 && range[0].trim() <= wanted && wanted <= range[1].trim())
            group = item;
    }
    ASSERT_NE (group, nullptr);
    clickOnScreen (*group);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return findMenuItem (wanted) != nullptr; }));
    runMessageLoop (100);
    EXPECT_TRUE (allInView());
    ASSERT_TRUE (clickMenuItem (wanted));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor.presetState.getPresetName() == wanted; }));
    EXPECT_TRUE (runMessageLoopUntil ([] { return openMenuItems().empty(); }));
}

// Preset files that come or go while the editor is open are in the menu the
// next time it opens.
TEST_F (RealInputTest, ThePresetMenuListsTheFolderAsItIsWhenItOpens)
{
    const auto openMenu = [this]
    {
        // The press goes where the framework last saw the pointer: let it see the pointer arrive.
        moveTo (centreOf (content().presetCombo));
        runMessageLoop (300);
        click (centreOf (content().presetCombo));
        return runMessageLoopUntil ([] { return findMenuItem ("INIT") != nullptr; });
    };
    ASSERT_TRUE (openMenu());
    EXPECT_EQ (findMenuItem ("Alpha"), nullptr);
    type (XK_Escape);

    set (ids::feedback, 0.3f);
    ASSERT_TRUE (processor.savePreset ("Alpha").wasOk());
    set (ids::feedback, 0.6f);
    ASSERT_TRUE (processor.savePreset ("Bravo").wasOk());
    set (ids::feedback, 0.1f);
    ASSERT_TRUE (openMenu());
    ASSERT_TRUE (clickMenuItem ("Alpha"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor.presetState.getPresetName() == "Alpha"; }));
    EXPECT_NEAR (value (ids::feedback), 0.3f, 1e-4f);

    ASSERT_TRUE (userFolder.getChildFile ("Bravo.kelvanepreset").deleteFile());
    ASSERT_TRUE (openMenu());
    EXPECT_NE (findMenuItem ("Alpha"), nullptr);
    EXPECT_EQ (findMenuItem ("Bravo"), nullptr);
    type (XK_Escape);
}

//==============================================================================
// A decimal comma gets a hint that a point is expected and writes nothing;
// with a point the value goes in.
TEST_F (RealInputTest, ADecimalCommaGetsAHintAndWritesNothing)
{
    auto& c = content();
    const auto& hint = c.getValueEntryHint();
    struct Case
    {
        const char* id;
        juce::Component& control;
        const char* comma;
        const char* point;
        float expected;
    };
    const Case cases[] {
        { ids::feedback, c.feedbackKnob, "0,5", "0.5", 0.5f },
        { ids::filterHz, c.filterFreqKnob, "1,5k", "1.5k", 1500.0f },
    };
    for (const auto& test : cases)
    {
        const float before = value (test.id);
        click (centreOf (test.control), 3);
        ASSERT_TRUE (valueEntryOpen()) << test.id;
        type (test.comma);
        EXPECT_TRUE (hint.isShowing()) << test.id;
        EXPECT_TRUE (hint.getText().contains ("point")) << test.id;
        EXPECT_FALSE (hint.getBounds().intersects (c.getValueEditor().getBounds())) << test.id;
        EXPECT_TRUE (c.getLocalBounds().contains (hint.getBounds())) << test.id;
        type (XK_Return);
        EXPECT_TRUE (valueEntryOpen()) << test.id;
        EXPECT_EQ (value (test.id), before) << test.id;

        for (int i = 0; i < juce::String (test.comma).length(); ++i)
            type (XK_BackSpace);
        type (test.point);
        EXPECT_FALSE (hint.isShowing()) << test.id;
        type (XK_Return);
        EXPECT_FALSE (valueEntryOpen()) << test.id;
        EXPECT_NEAR (value (test.id), test.expected, test.expected * 1e-3f) << test.id;
    }
}

// The OUTPUT value field leaves the output meter's scale (its dB labels and
// ticks, left of the meter at x 455) in view.
TEST_F (RealInputTest, TheOutputValueFieldLeavesTheMeterScaleInView)
{
    auto& c = content();
    const juce::Rectangle<int> scale { 432, 354, 21, 68 };
    const auto before = c.createComponentSnapshot (scale);
    click (centreOf (c.outputKnob) + juce::Point<float> (0.0f, 12.0f), 3);
    ASSERT_TRUE (valueEntryOpen());
    EXPECT_EQ (c.getValueEditor().getComponentID(), "value-entry-outGain");
    runMessageLoop (100);
    EXPECT_TRUE (testimages::samePixels (c.createComponentSnapshot (scale), before));
    const auto knob = c.getLocalArea (&c.outputKnob, c.outputKnob.getLocalBounds());
    EXPECT_LT (std::abs (c.getValueEditor().getBounds().getCentreX() - knob.getCentreX()), 4) << "under the knob";
    EXPECT_TRUE (c.getLocalBounds().contains (c.getValueEditor().getBounds()));
}
