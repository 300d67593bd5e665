// The delay-time knob, the user slider, the envelope slider and the input
// trim, bound to a real processor's parameters. How input is synthesised:
// see ControlHarness.h.

#include "ControlHarness.h"
#include "ImageHelpers.h"

#include "controls/DualModeKnob.h"
#include "controls/EnvelopeSlider.h"
#include "controls/InputTrimControl.h"
#include "controls/TimeKnobPainters.h"
#include "processor/ParameterLayout.h"

using namespace kelvane;
namespace ids = kelvane::ids;

namespace
{
const auto shift = juce::ModifierKeys::shiftModifier;
// The centre of the 200 x 200 knob; every drag starts here.
const juce::Point<float> centre { 100.0f, 100.0f };

// Starts in free mode with delay time at the host value 1 (the bottom of its range, as the drag
// cases show) and division 0. `userChanges` counts only user-originated changes.
class DualModeKnobTest : public ControlTest
{
protected:
    DualModeKnobTest()
    {
        setFromHost (ids::sync, 0.0f);
        setFromHost (ids::delayMs, 1.0f);
        setFromHost (ids::division, 0.0f);
        knob.setSize (200, 200);
        knob.onUserChange = [this] { ++userChanges; };
        flush();
    }

    float timeNormalised() { return parameter (ids::delayMs).getValue(); }

    // One complete down, drag, up gesture from the centre. Modifiers are applied only on the drag
    // event.
    void drag (juce::Point<float> by, juce::ModifierKeys mods = {})
    {
        mouse.down (centre);
        mouse.drag (centre + by, mods);
        mouse.up (centre + by);
    }

    // Bound to the time, division and sync parameters plus the processor's undo manager. `mouse`
    // is declared after `knob`, so it is built after the knob and destroyed before it.
    DualModeKnob knob { parameter (ids::delayMs), parameter (ids::division), parameter (ids::sync), &processor.undoManager };
    SyntheticMouse mouse { knob };
    int userChanges = 0;
};
} // namespace

TEST_F (DualModeKnobTest, DragDistancesCoverTheRange)
{
    struct Case
    {
        juce::Point<float> travel;
        bool fine;
        float expected;
    };
    // Full range is 200 pixels without Shift and 800 with it, and x and upward y add together. So
    // 100 right plus 100 up gives 200 pixels, the full range. 50 pixels gives 0.25. With Shift,
    // 200 pixels gives 200/800 = 0.25, and 400 + 400 gives 1. Down-left is negative travel and
    // clamps at 0.
    const Case cases[] {
        { { 200.0f, 0.0f }, false, 1.0f },    // right
        { { 0.0f, -200.0f }, false, 1.0f },   // up
        { { 100.0f, -100.0f }, false, 1.0f }, // up-right counts double
        { { 50.0f, 0.0f }, false, 0.25f },
        { { 200.0f, 0.0f }, true, 0.25f },    // Shift: 800 pixels for the range
        { { 400.0f, -400.0f }, true, 1.0f },
        { { -60.0f, 60.0f }, false, 0.0f },   // down-left stays at the minimum
    };
    for (const auto& c : cases)
    {
        // Each case restarts from the minimum, normalised 0, so the expectations do not depend on
        // earlier cases.
        setFromHost (ids::delayMs, 1.0f);
        drag (c.travel, c.fine ? shift : juce::ModifierKeys());
        EXPECT_NEAR (timeNormalised(), c.expected, 1.0e-3f) << c.travel.toString() << (c.fine ? " fine" : "");
        EXPECT_FALSE (knob.isDragging());
    }
}

TEST_F (DualModeKnobTest, SyncDragsLandOnWholeDivisionsAndReachTheLastOne)
{
    // In sync mode a drag moves only the division index. Checked at every pixel, the index is
    // whole and never decreases, reaches 10 by 200 pixels, and leaves delay time at 1.
    setFromHost (ids::sync, 1.0f);
    mouse.down (centre);
    float last = 0.0f;
    for (int x = 1; x <= 200; ++x)
    {
        mouse.drag (centre + juce::Point<float> ((float) x, 0.0f));
        const float index = value (ids::division);
        EXPECT_EQ (index, std::round (index));
        EXPECT_GE (index, last);
        last = index;
    }
    mouse.up();
    EXPECT_EQ (last, 10.0f);
    EXPECT_EQ (value (ids::delayMs), 1.0f);
}

TEST_F (DualModeKnobTest, WheelAndArrowStepsFollowTheMode)
{
    // Starts at normalised 0.5. A wheel notch of +1 steps 0.02 (0.52), and two notches down give
    // 0.48. An arrow key steps 0.005 (0.485, then back to 0.48).
    setFromHost (ids::delayMs, parameter (ids::delayMs).convertFrom0to1 (0.5f));
    mouse.wheel (0.0f, 1.0f);
    EXPECT_NEAR (timeNormalised(), 0.52f, 1.0e-4f);
    mouse.wheel (0.0f, -1.0f);
    mouse.wheel (0.0f, -1.0f);
    EXPECT_NEAR (timeNormalised(), 0.48f, 1.0e-4f);
    mouse.wheel (1.0f, 0.0f); // sideways only: nothing
    EXPECT_NEAR (timeNormalised(), 0.48f, 1.0e-4f);
    EXPECT_TRUE (knob.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_NEAR (timeNormalised(), 0.485f, 1.0e-4f);
    EXPECT_TRUE (knob.keyPressed (key (juce::KeyPress::leftKey)));
    EXPECT_NEAR (timeNormalised(), 0.48f, 1.0e-4f);
    // Unhandled keys return false. Return is also unhandled here because no onValueEdit callback
    // is set.
    EXPECT_FALSE (knob.keyPressed (key ('a')));
    EXPECT_FALSE (knob.keyPressed (key (juce::KeyPress::returnKey)));

    setFromHost (ids::sync, 1.0f);
    setFromHost (ids::division, 4.0f);
    // In sync mode a wheel delta of only 0.3 still moves one whole division, from 4 to 5. Arrow
    // keys also move by whole divisions.
    mouse.wheel (0.0f, 0.3f);
    EXPECT_EQ (value (ids::division), 5.0f);
    EXPECT_TRUE (knob.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_EQ (value (ids::division), 6.0f);
    EXPECT_TRUE (knob.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_TRUE (knob.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (value (ids::division), 4.0f);
    // There are 9 changes: three wheel steps and two keys in free mode, then one wheel step and
    // three keys in sync mode. The sideways wheel, rejected keys and host changes add none.
    EXPECT_EQ (userChanges, 9);
}

TEST_F (DualModeKnobTest, ModeIsLatchedForTheWholeDrag)
{
    mouse.down (centre);
    mouse.drag (centre + juce::Point<float> (50.0f, 0.0f));
    // Sync is switched on mid-drag. The drag keeps driving delay time, so 100 pixels gives 0.5 and
    // division stays 0. Only after mouse up does the active parameter become division.
    setFromHost (ids::sync, 1.0f);
    EXPECT_EQ (&knob.getActiveParameter(), &parameter (ids::delayMs));
    mouse.drag (centre + juce::Point<float> (100.0f, 0.0f));
    EXPECT_NEAR (timeNormalised(), 0.5f, 1.0e-3f);
    EXPECT_EQ (value (ids::division), 0.0f);
    mouse.up();

    EXPECT_EQ (&knob.getActiveParameter(), &parameter (ids::division));
    mouse.wheel (0.0f, 1.0f);
    EXPECT_EQ (value (ids::division), 1.0f);
}

TEST_F (DualModeKnobTest, RightClickAsksForValueEntryOnlyWithACallback)
{
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // Without a callback the right button drags like the left one.
    mouse.down (centre, right);
    // With no callback, a right-button drag of 100 pixels moves the value to 0.5, just as the left
    // button would.
    mouse.drag (centre + juce::Point<float> (100.0f, 0.0f));
    mouse.up();
    EXPECT_NEAR (timeNormalised(), 0.5f, 1.0e-3f);

    setFromHost (ids::sync, 1.0f);
    juce::RangedAudioParameter* asked = nullptr;
    knob.onValueEdit = [&] (juce::RangedAudioParameter& p) { asked = &p; };
    GestureCounter gestures (parameter (ids::division));
    // With a callback, the right button hands over the active parameter, division in sync mode. It
    // changes nothing and begins no gesture.
    mouse.down (centre, right);
    mouse.drag (centre + juce::Point<float> (100.0f, 0.0f));
    mouse.up();
    EXPECT_EQ (asked, &parameter (ids::division));
    EXPECT_EQ (value (ids::division), 0.0f);
    EXPECT_EQ (gestures.begins, 0);

    asked = nullptr;
    EXPECT_TRUE (knob.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (asked, &parameter (ids::division));
}

TEST_F (DualModeKnobTest, DoubleClickRestoresTheActiveDefaultAsOneUndoStep)
{
    // 120 pixels moves the value to normalised 0.6.
    drag ({ 120.0f, 0.0f });
    flush();
    const float afterDrag = value (ids::delayMs);
    userChanges = 0;

    // A double click restores the default 375 as a single user change. The two undos then show
    // that the reset and the drag are separate steps: the first undo returns to the post-drag
    // value, the second to 1.
    mouse.doubleClick (centre);
    flush();
    EXPECT_FLOAT_EQ (value (ids::delayMs), 375.0f);
    EXPECT_EQ (userChanges, 1);

    ASSERT_TRUE (undo());
    EXPECT_FLOAT_EQ (value (ids::delayMs), afterDrag);
    ASSERT_TRUE (undo());
    EXPECT_FLOAT_EQ (value (ids::delayMs), 1.0f);

    setFromHost (ids::sync, 1.0f);
    mouse.doubleClick (centre);
    // In sync mode a double click resets division instead, to its default 5.
    EXPECT_EQ (value (ids::division), 5.0f);
}

TEST_F (DualModeKnobTest, HostChangesAreShownButNotReported)
{
    setFromHost (ids::delayMs, 2000.0f);
    setFromHost (ids::sync, 1.0f);
    setFromHost (ids::sync, 0.0f);
    EXPECT_EQ (userChanges, 0);
    // After sync is turned back off, the knob displays the delay time parameter's normalised
    // value.
    EXPECT_NEAR (knob.getNormalisedValue(), parameter (ids::delayMs).getValue(), 1.0e-6f);

    // A change that leaves the value where it was is not reported either.
    setFromHost (ids::delayMs, 4000.0f);
    mouse.wheel (0.0f, 1.0f);
    EXPECT_EQ (userChanges, 0);
}

TEST_F (DualModeKnobTest, EveryGestureIsClosedExactlyOnce)
{
    GestureCounter time (parameter (ids::delayMs));
    drag ({ 30.0f, 0.0f });
    // The extra mouse up must not end the gesture a second time.
    mouse.up();
    EXPECT_EQ (time.begins, 1);
    EXPECT_EQ (time.ends, 1);

    // Destroyed in the middle of a drag that began in free mode.
    GestureCounter division (parameter (ids::division));
    {
        // This knob is destroyed while its free-mode drag is still open. Its destructor must end
        // the delay-time gesture, even though sync was switched on mid-drag, and must never touch
        // division.
        DualModeKnob other (parameter (ids::delayMs), parameter (ids::division), parameter (ids::sync), &processor.undoManager);
        SyntheticMouse otherMouse (other);
        otherMouse.down (centre);
        setFromHost (ids::sync, 1.0f);
    }
    EXPECT_EQ (time.begins, 2);
    EXPECT_EQ (time.ends, 2);
    EXPECT_EQ (division.begins + division.ends, 0);
}

TEST_F (DualModeKnobTest, PaintsTheDetentOfTheDivisionInSyncModeAndTheArcInFreeMode)
{
    std::vector<juce::Point<float>> detents;
    std::vector<float> angles;
    // The renderers are replaced to capture their arguments. The 200 x 240 component gets a 200 x
    // 200 square centred vertically at y (240 - 200) / 2 = 20.
    knob.knobRenderer = [&] (juce::Graphics&, const juce::Component&, juce::Rectangle<float> square, float angle)
    {
        EXPECT_EQ (square, juce::Rectangle<float> (0.0f, 20.0f, 200.0f, 200.0f));
        angles.push_back (angle);
    };
    knob.detentRenderer = [&] (juce::Graphics&, juce::Point<float> p, float) { detents.push_back (p); };
    knob.setSize (200, 240);

    // Free mode at the minimum: the body only, no glow arc.
    const auto atMinimum = testimages::paint (200, 240, [&] (juce::Graphics& g) { knob.paint (g); });
    // The replaced knob renderer draws nothing. So any ink comes only from the glow arc, which is
    // absent at the minimum and present at the maximum.
    EXPECT_TRUE (testimages::inkBounds (atMinimum).isEmpty());
    EXPECT_NEAR (angles.back(), -2.355499f, 1.0e-6f);

    setFromHost (ids::delayMs, 4000.0f);
    const auto atMaximum = testimages::paint (200, 240, [&] (juce::Graphics& g) { knob.paint (g); });
    EXPECT_FALSE (testimages::inkBounds (atMaximum).isEmpty());
    EXPECT_NEAR (angles.back(), 2.355499f, 1.0e-6f);
    EXPECT_TRUE (detents.empty());

    setFromHost (ids::sync, 1.0f);
    setFromHost (ids::division, 10.0f);
    testimages::paint (200, 240, [&] (juce::Graphics& g) { knob.paint (g); });
    // Only the detent of the current division is drawn. For index 10 its unit-square point
    // (0.834572, 0.833643) is scaled by 200 and offset by the square's y of 20.
    ASSERT_EQ (detents.size(), 1u);
    EXPECT_NEAR (detents[0].x, 200.0f * 0.834572f, 1.0e-3f);
    EXPECT_NEAR (detents[0].y, 20.0f + 200.0f * 0.833643f, 1.0e-3f);
}

TEST (TimeKnobDetents, LieOnOneCircleTwentySevenDegreesApart)
{
    // Detents are points in the unit square, each 0.4725 from its centre. Angles are measured
    // clockwise from straight up with atan2 (x, -y). Index i sits at -135 + 27 i degrees, so index
    // 5 points up and index 10 is at +135.
    for (size_t i = 0; i < DualModeKnob::detents.size(); ++i)
    {
        const auto offset = DualModeKnob::detents[i] - juce::Point<float> (0.5f, 0.5f);
        EXPECT_NEAR (offset.getDistanceFromOrigin(), 0.4725f, 1.0e-3f) << i;
        const float degrees = juce::radiansToDegrees (std::atan2 (offset.x, -offset.y));
        EXPECT_NEAR (degrees, -135.0f + 27.0f * (float) i, 0.2f) << i;
    }
}

namespace
{
// `attachment` is declared after `slider`, so it is destroyed first and never outlives the slider
// it binds to feedback. `reported` collects every value passed to onUserChange.
class UserSliderTest : public ControlTest
{
protected:
    UserSliderTest()
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setSize (200, 20);
        slider.onUserChange = [this] (double v) { reported.push_back (v); };
    }

    UserSlider slider;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment { processor.presetState, ids::feedback, slider };
    SyntheticMouse mouse { slider };
    std::vector<double> reported;
};
} // namespace

TEST_F (UserSliderTest, ReportsTheUsersChangesOnly)
{
    // A host change must not reach onUserChange.
    setFromHost (ids::feedback, 0.7f);
    flush();
    EXPECT_TRUE (reported.empty());

    mouse.down ({ 50.0f, 10.0f });
    mouse.drag ({ 80.0f, 10.0f });
    mouse.drag ({ 120.0f, 10.0f });
    mouse.up ({ 120.0f, 10.0f });
    flush();
    ASSERT_FALSE (reported.empty());
    EXPECT_DOUBLE_EQ (reported.back(), slider.getValue());
    EXPECT_FLOAT_EQ (value (ids::feedback), (float) slider.getValue());
    // The whole drag is one undo step back to the host value 0.7.
    ASSERT_TRUE (undo());
    EXPECT_FLOAT_EQ (value (ids::feedback), 0.7f);

    reported.clear();
    EXPECT_TRUE (slider.keyPressed (key (juce::KeyPress::rightKey)));
    mouse.wheel (0.0f, 0.5f);
    // One arrow key and one wheel step each report once.
    EXPECT_EQ (reported.size(), 2u);

    // The same key at the top of the range changes nothing and reports nothing.
    setFromHost (ids::feedback, 0.95f);
    reported.clear();
    slider.keyPressed (key (juce::KeyPress::rightKey));
    EXPECT_TRUE (reported.empty());
}

TEST_F (UserSliderTest, RightClickAndReturnAskForValueEntry)
{
    int asked = 0;
    // A right click and Return each call onValueEdit once. Neither moves the value or reports a
    // change.
    slider.onValueEdit = [&] { ++asked; };
    const double before = slider.getValue();
    mouse.down ({ 150.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse.up();
    EXPECT_TRUE (slider.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (asked, 2);
    EXPECT_EQ (slider.getValue(), before);
    EXPECT_TRUE (reported.empty());
}

TEST_F (ControlTest, EnvelopeSliderDoubleClickReturnsToZero)
{
    EnvelopeSlider slider (juce::Font (10.0f));
    slider.setSize (120, 40);
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.presetState, ids::filterEnv, slider);
    // Starts at 99 so that a missing report is visible; a report of 0 overwrites it.
    double reported = 99.0;
    slider.onUserChange = [&] (double v) { reported = v; };
    EXPECT_EQ (slider.getMinimum(), -4.0);
    EXPECT_EQ (slider.getMaximum(), 4.0);

    setFromHost (ids::filterEnv, 2.5f);
    SyntheticMouse mouse (slider);
    mouse.doubleClick ({ 30.0f, 16.0f });
    EXPECT_EQ (value (ids::filterEnv), 0.0f);
    EXPECT_EQ (reported, 0.0);
}

TEST_F (ControlTest, InputTrimFollowsInGainAndDrawsItsBarOnlyAwayFromZero)
{
    quendra::InputTrimControl trim (processor.presetState, juce::Font (10.0f));
    // The control binds itself to the preset state. Its bounds are given in panel coordinates.
    trim.setBounds (quendra::InputTrimControl::panelX, quendra::InputTrimControl::panelY, 25, 84);
    EXPECT_EQ (trim.getComponentID(), "inGain");

    EXPECT_EQ (quendra::InputTrimControl::valueText (0.0), "0.0");
    EXPECT_EQ (quendra::InputTrimControl::valueText (3.5), "+3.5");
    EXPECT_EQ (quendra::InputTrimControl::valueText (-12.0), "-12.0");
    // 30 pixels for 24 dB gives 1.25 pixels per dB, so thumbY = 382 - 1.25 x dB. For example, 12
    // dB gives 382 - 15 = 367.
    EXPECT_FLOAT_EQ (quendra::InputTrimControl::thumbY (-24.0), 412.0f);
    EXPECT_FLOAT_EQ (quendra::InputTrimControl::thumbY (0.0), 382.0f);
    EXPECT_FLOAT_EQ (quendra::InputTrimControl::thumbY (12.0), 367.0f);

    // The bar runs down from the 0 dB mark (panel y 382) for cut.
    const auto barPixel = [&]
    {
        const auto image = testimages::paint (25, 84, [&] (juce::Graphics& g) { trim.paint (g); });
        // Samples the panel at x 11, y 395, which is 13 pixels below the 0 dB mark. Subtracting
        // panelY converts that to component coordinates.
        return image.getPixelAt (11, 395 - quendra::InputTrimControl::panelY);
    };
    setFromHost (ids::inGain, 0.0f);
    EXPECT_EQ (trim.getValue(), 0.0);
    const auto flat = barPixel();
    setFromHost (ids::inGain, -24.0f);
    EXPECT_EQ (trim.getValue(), -24.0);
    const auto cut = barPixel();
    // At -24 dB the cut bar covers the sample point, raising its blue channel by more than 40.
    EXPECT_GT (cut.getBlue(), flat.getBlue() + 40);
}

TEST (TimeKnobPainters, DrawTheKnobInsideItsSquareAndTheLitDetent)
{
    const juce::Component knob;
    const auto image = testimages::paint (120, 120, [&] (juce::Graphics& g) { drawTimeKnobGems (g, { 10.0f, 10.0f, 100.0f, 100.0f });
                                                                               drawTimeKnob (g, knob, { 10.0f, 10.0f, 100.0f, 100.0f }, 0.0f); });
    const auto ink = testimages::inkBounds (image);
    // All ink must stay within 2 pixels of the 100-pixel square, and the knob's centre must be
    // fully opaque.
    EXPECT_TRUE (juce::Rectangle<int> (8, 8, 104, 104).contains (ink)) << ink.toString();
    EXPECT_EQ (image.getPixelAt (60, 60).getAlpha(), 255);

    const auto detent = testimages::paint (20, 20, [] (juce::Graphics& g) { drawTimeKnobDetent (g, { 10.0f, 10.0f }, 2.0f); });
    EXPECT_GT (detent.getPixelAt (10, 10).getRed(), 200);
}
