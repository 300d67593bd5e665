// Slide and three-position switches, lamp buttons, the lock button, the
// bypass chip and the icon buttons, bound to a real processor's parameters.
// How input is synthesised: see ControlHarness.h.

#include "ControlHarness.h"
#include "DesktopWindows.h"
#include "ImageHelpers.h"

#include "controls/BypassChip.h"
#include "controls/IconButton.h"
#include "controls/LedToggle.h"
#include "controls/NaturalAmberLockButton.h"
#include "controls/ThreePositionSwitch.h"
#include "controls/ToggleSwitch.h"
#include "look/ResourceLoading.h"
#include "look/VectorIcons.h"
#include "processor/ParameterLayout.h"

#include <AssetData.h>

using namespace kelvane;
namespace ids = kelvane::ids;
using testimages::countPixels;

namespace
{
// Runs the message loop, so the controls' animation timers tick.
void letTimersRun (int milliseconds)
{
    // Blocks for the given number of milliseconds while dispatching messages; timer callbacks are
    // only delivered while this runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Each switch needs its own thumb, so this builds a fresh drawable from the embedded SVG every
// call, through the same darkening step that VectorIconTests checks.
std::unique_ptr<juce::Drawable> switchThumb()
{
    return darkenedSwitchDrawable (AssetData::switch_thumb_svg, (size_t) AssetData::switch_thumb_svgSize);
}

// The fixture is a 100 by 20 SYNC/MS switch bound to the sync parameter, with gestures on that
// parameter counted. The points sit at x 20 and x 80, both on the middle line y 10.
class ToggleSwitchTest : public ControlTest
{
protected:
    ToggleSwitchTest()
    {
        // Members are initialised before this body runs, so the switch already exists when the
        // host puts sync at 1.
        setFromHost (ids::sync, 1.0f);
        syncSwitch.setSize (100, 20);
    }

    // Passing the processor's undo manager is what lets undo() in the tests take back a change
    // made through the switch.
    ToggleSwitch syncSwitch { parameter (ids::sync), "SYNC", "MS", switchThumb(), &processor.undoManager, true };
    SyntheticMouse mouse { syncSwitch };
    // Counts the begin and end change gestures on sync, whichever control or key made them.
    GestureCounter gestures { parameter (ids::sync) };
    const juce::Point<float> leftHalf { 20.0f, 10.0f }, rightHalf { 80.0f, 10.0f };
};
} // namespace

TEST_F (ToggleSwitchTest, ShowsItsStateAtOnceAndGlidesAfterChanges)
{
    // Value 1 shows as the left side, with the thumb already at position 1 and no glide.
    EXPECT_TRUE (syncSwitch.isLeftSelected());
    EXPECT_EQ (syncSwitch.getPosition(), 1.0f);
    EXPECT_FALSE (syncSwitch.isAnimating());

    // The selected side follows the host at once, but the drawn position stays at 1 until the
    // timer moves it.
    setFromHost (ids::sync, 0.0f);
    EXPECT_FALSE (syncSwitch.isLeftSelected());
    EXPECT_TRUE (syncSwitch.isAnimating());
    EXPECT_EQ (syncSwitch.getPosition(), 1.0f);

    // How far a timer tick gets depends on the load of the machine; what matters is
    // that the thumb moves on the timer, not at once, and arrives.
    float lowest = 1.0f;
    // Thirty 20 ms waits give 600 ms in all. Keeping the minimum shows that some in-between
    // position was reached, and the final check shows the thumb arrived at 0.
    for (int waited = 0; waited < 600; waited += 20)
    {
        letTimersRun (20);
        lowest = std::min (lowest, syncSwitch.getPosition());
    }
    EXPECT_LT (lowest, 1.0f);
    EXPECT_EQ (syncSwitch.getPosition(), 0.0f);
    EXPECT_FALSE (syncSwitch.isAnimating());

    // A second switch on the side-chain source parameter, built with false as its last argument.
    // It starts on the left, and a host change to 1 moves it to the right.
    ToggleSwitch source (parameter (ids::scSource), "INT", "EXT", switchThumb(), &processor.undoManager, false);
    EXPECT_TRUE (source.isLeftSelected());
    setFromHost (ids::scSource, 1.0f);
    EXPECT_FALSE (source.isLeftSelected());
}

TEST_F (ToggleSwitchTest, ClickSelectsTheOtherHalfOnlyAndADragIsNotAClick)
{
    // The left half is already selected, so clicking it starts no gesture and leaves sync at 1.
    mouse.click (leftHalf);
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (value (ids::sync), 1.0f);

    // The release is 30 px below the press, outside the 20 px tall switch, so the press and drag
    // must not count as a click on the right half.
    mouse.down (rightHalf);
    mouse.drag (rightHalf + juce::Point<float> (0.0f, 30.0f));
    mouse.up (rightHalf + juce::Point<float> (0.0f, 30.0f));
    EXPECT_EQ (value (ids::sync), 1.0f);

    flush();
    // A plain click on the unselected half changes sync to 0 inside exactly one gesture, and one
    // undo brings back 1.
    mouse.click (rightHalf);
    flush();
    EXPECT_EQ (value (ids::sync), 0.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    ASSERT_TRUE (undo());
    EXPECT_EQ (value (ids::sync), 1.0f);
}

// Space and Return flip the value. Down selects the right side (0) and Up the left side (1). Left
// on the already-left side is taken but changes nothing, so only four of the five handled keys
// begin a gesture. An unhandled key returns false.
TEST_F (ToggleSwitchTest, KeysChooseASideAndSpaceAlwaysFlips)
{
    EXPECT_TRUE (syncSwitch.keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_EQ (value (ids::sync), 0.0f);
    EXPECT_TRUE (syncSwitch.keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (value (ids::sync), 1.0f);
    EXPECT_TRUE (syncSwitch.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (value (ids::sync), 0.0f);
    EXPECT_TRUE (syncSwitch.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (value (ids::sync), 1.0f);
    EXPECT_TRUE (syncSwitch.keyPressed (key (juce::KeyPress::leftKey)));
    EXPECT_EQ (value (ids::sync), 1.0f);
    EXPECT_FALSE (syncSwitch.keyPressed (key ('x')));
    EXPECT_EQ (gestures.begins, 4);
}

namespace
{
// The fixture is a filter-type switch from the factory, 42 wide and 66 tall, with mouse input
// aimed at it.
class FilterSwitchTest : public ControlTest
{
protected:
    FilterSwitchTest() { filterSwitch->setSize (42, 66); }

    std::unique_ptr<ThreePositionSwitch> filterSwitch = makeFilterTypeSwitch (parameter (ids::filterType), juce::Font (10.0f),
                                                                              &processor.undoManager);
    SyntheticMouse mouse { *filterSwitch };
};
} // namespace

TEST_F (FilterSwitchTest, LowPassIsAtTheBottomAndNotchInTheMiddle)
{
    // The parameter's values do not match position indices: value 0 is position 0, value 1 is
    // position 2 and value 2 is position 1.
    EXPECT_EQ (filterSwitch->getPosition(), 0);
    EXPECT_FALSE (filterSwitch->isAnimating());
    setFromHost (ids::filterType, 1.0f);
    // getPosition jumps to the new index at once, while getAnimatedPosition glides towards it on
    // the timer.
    EXPECT_EQ (filterSwitch->getPosition(), 2);
    EXPECT_TRUE (filterSwitch->isAnimating());
    setFromHost (ids::filterType, 2.0f);
    EXPECT_EQ (filterSwitch->getPosition(), 1);
    letTimersRun (600);
    EXPECT_EQ (filterSwitch->getAnimatedPosition(), 1.0f);
    EXPECT_FALSE (filterSwitch->isAnimating());

    // A switch created while the value is already 2 starts at position 1 with its animated
    // position there too, so it has nothing to glide. It can also be built without an undo
    // manager.
    auto other = makeFilterTypeSwitch (parameter (ids::filterType), juce::Font (10.0f), nullptr);
    EXPECT_EQ (other->getPosition(), 1);
    EXPECT_EQ (other->getAnimatedPosition(), 1.0f);
}

TEST_F (FilterSwitchTest, DraggingDownPassesTheNotchInOneGesture)
{
    GestureCounter gestures (parameter (ids::filterType));
    std::vector<int> seen;
    // Records a value only when it differs from the last one seen, so `seen` lists each value the
    // drag passed through, in order.
    const auto record = [&]
    {
        const int v = (int) value (ids::filterType);
        if (seen.empty() || seen.back() != v)
            seen.push_back (v);
    };
    flush();
    mouse.down ({ 10.0f, ThreePositionSwitch::positionY (0) });
    record();
    // Moves in 1 px steps from position 0 down to y 70, below the switch's 66 px height.
    for (float y = ThreePositionSwitch::positionY (0); y <= 70.0f; y += 1.0f)
    {
        mouse.drag ({ 10.0f, y });
        record();
    }
    mouse.up();
    flush();

    // Positions 0, 1 and 2 in turn, which are the values 0, 2 and 1, all inside a single gesture.
    // A single undo therefore goes straight back to 0.
    EXPECT_EQ (seen, (std::vector<int> { 0, 2, 1 }));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    ASSERT_TRUE (undo());
    EXPECT_EQ (value (ids::filterType), 0.0f);

    // Destroyed in the middle of a drag, it still closes that gesture.
    mouse.down ({ 10.0f, ThreePositionSwitch::positionY (1) });
    // The press at position 1 opened a second gesture; destroying the switch while the button is
    // still down must end it.
    filterSwitch.reset();
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);
}

TEST_F (FilterSwitchTest, KeysStepThroughThePositionsAndStopAtTheEnds)
{
    struct Step
    {
        int key;
        float expected;
    };
    // The steps start from value 0 (position 0). Up stays at 0. Down goes to position 1 (value 2),
    // Right to position 2 (value 1), and a further Down stays at 1. Home jumps to 0, End to 1, and
    // Left steps back to 2.
    const Step steps[] {
        { juce::KeyPress::upKey, 0.0f },    { juce::KeyPress::downKey, 2.0f }, { juce::KeyPress::rightKey, 1.0f },
        { juce::KeyPress::downKey, 1.0f },  { juce::KeyPress::homeKey, 0.0f }, { juce::KeyPress::endKey, 1.0f },
        { juce::KeyPress::leftKey, 2.0f },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (filterSwitch->keyPressed (key (step.key)));
        EXPECT_EQ (value (ids::filterType), step.expected) << step.key;
    }
    EXPECT_FALSE (filterSwitch->keyPressed (key ('q')));

    // A disabled switch still consumes the key, but the value stays at 2 instead of going to 0.
    filterSwitch->setEnabled (false);
    EXPECT_TRUE (filterSwitch->keyPressed (key (juce::KeyPress::homeKey)));
    EXPECT_EQ (value (ids::filterType), 2.0f);
}

TEST_F (ControlTest, LampButtonsSnapWhenHiddenAndTakeClicksOnLampAndCaptionOnly)
{
    // The lamp is never put on the screen in this test.
    LedToggle lamp ("PING PONG");
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (processor.presetState, ids::pingPong, lamp);
    // The lamp starts off at level 0, and its tooltip is its caption.
    lamp.showCurrentState();
    EXPECT_EQ (lamp.getLevel(), 0.0f);
    EXPECT_EQ (lamp.getTooltip(), "PING PONG");

    // The toggle state and level follow the host at once. With the lamp not showing there is no
    // fade.
    setFromHost (ids::pingPong, 1.0f);
    EXPECT_TRUE (lamp.getToggleState());
    EXPECT_EQ (lamp.getLevel(), 1.0f);
    EXPECT_FALSE (lamp.isFading());

    lamp.setSize (69, 41);
    // At 69 by 41, the lamp area around x 35 and the caption row near y 28 on the left take hits.
    // The top-left corner, the right end of the caption row and the strip near the bottom do not.
    EXPECT_TRUE (lamp.hitTest (35, 14));
    EXPECT_TRUE (lamp.hitTest (35, 2));
    EXPECT_FALSE (lamp.hitTest (2, 2));
    EXPECT_TRUE (lamp.hitTest (10, 28));
    EXPECT_FALSE (lamp.hitTest (62, 28));
    EXPECT_FALSE (lamp.hitTest (35, 36));
    // At double the size, the doubled caption point (10, 28) becomes (20, 56) and still hits, so
    // the areas scale with the bounds.
    lamp.setSize (138, 82);
    EXPECT_TRUE (lamp.hitTest (20, 56));
    lamp.setSize (0, 41);
    EXPECT_FALSE (lamp.hitTest (0, 0));

    KelvaneJitterToggle holder;
    holder.setSize (100, 40);
    // The 69 by 37 button is centred across the holder's 100 width: (100 - 69) / 2 = 15.5, which
    // gives x 15. It sits at the top.
    EXPECT_EQ (holder.button.getBounds(), juce::Rectangle<int> (15, 0, 69, 37));
    EXPECT_TRUE (holder.button.isVisible());
}

TEST (NaturalAmberLockButton, GreysTheLitPictureAndShowsItsStateWithoutAFade)
{
    skin::NaturalAmberLockButton button ("LOCK");
    // The toggle is on before the images arrive, and the lit level must show at once with no fade.
    button.setToggleState (true, juce::dontSendNotification);
    const auto lit = imageFromPng (AssetData::lock_natural_amber_png, (size_t) AssetData::lock_natural_amber_pngSize);
    ASSERT_TRUE (lit.isValid());
    button.setImages (lit, {});
    EXPECT_EQ (button.getLevel(), 1.0f);
    EXPECT_FALSE (button.isFading());

    // Three test pixels: opaque white, half-transparent black, and white at alpha 200.
    juce::Image sample (juce::Image::ARGB, 3, 1, true);
    sample.setPixelAt (0, 0, juce::Colour (0xffffffff));
    sample.setPixelAt (1, 0, juce::Colour (0x80000000));
    sample.setPixelAt (2, 0, juce::Colour (0xffffffff).withAlpha ((juce::uint8) 200));
    // coolGrey returns a new image. The alpha of each pixel survives and the source sample stays
    // white.
    const auto grey = skin::NaturalAmberLockButton::coolGrey (sample);
    EXPECT_EQ (grey.getPixelAt (0, 0), juce::Colour (111, 111, 113));
    // Half-covered black: (6, 6, 8) within the rounding of premultiplied storage.
    const auto halfCovered = grey.getPixelAt (1, 0);
    EXPECT_EQ (halfCovered.getAlpha(), 0x80);
    EXPECT_NEAR (halfCovered.getRed(), 6, 2);
    EXPECT_NEAR (halfCovered.getBlue(), 8, 2);
    EXPECT_EQ (grey.getPixelAt (2, 0).getAlpha(), 200);
    EXPECT_EQ (sample.getPixelAt (0, 0), juce::Colour (0xffffffff));
}

TEST_F (ControlTest, LockButtonTakesClicksInsideItsCircleOnly)
{
    skin::NaturalAmberLockButton button ("LOCK");
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (processor.presetState, ids::lock, button);
    // In the 112 square the circle is centred at (56, 56). (56, 11) lies 45 px from the centre and
    // hits, while (56, 9) lies 47 px away and misses; the corners miss.
    button.setSize (112, 112);
    EXPECT_TRUE (button.hitTest (56, 56));
    EXPECT_TRUE (button.hitTest (56, 11));
    EXPECT_FALSE (button.hitTest (56, 9));
    EXPECT_FALSE (button.hitTest (3, 3));
    EXPECT_FALSE (button.hitTest (108, 108));

    button.setSize (200, 112); // centred in wider bounds
    // Centred at (100, 56) in the wider bounds, a point 60 px to the left of that centre misses.
    EXPECT_TRUE (button.hitTest (100, 56));
    EXPECT_FALSE (button.hitTest (40, 56));

    // The button is not showing, so the host's change appears at full level immediately.
    setFromHost (ids::lock, 1.0f);
    EXPECT_EQ (button.getLevel(), 1.0f);
}

TEST_F (ControlTest, BypassChipTogglesOnAReleaseOverItAndShowsGreenWhileProcessing)
{
    BypassChip chip (parameter (ids::bypass), &processor.undoManager);
    chip.setSize (24, 20);
    SyntheticMouse mouse (chip);
    // Paints the chip into a 24 by 20 image and counts pixels whose green exceeds red by more than
    // 40.
    const auto greenPixels = [&]
    {
        return countPixels (testimages::paint (24, 20, [&] (juce::Graphics& g) { chip.paint (g); }),
                            [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40; });
    };
    // Before any bypass the chip shows green.
    EXPECT_GT (greenPixels(), 5);

    flush();
    mouse.down ({ 5.0f, 5.0f });
    mouse.drag ({ 40.0f, 5.0f });
    mouse.up ({ 40.0f, 5.0f });
    EXPECT_FALSE (chip.isBypassed()); // released off the chip: no click
    mouse.down ({ 5.0f, 5.0f });
    // Pressed and released inside the 24 px chip, the drag still counts as a click and toggles
    // bypass on, and the green disappears.
    mouse.drag ({ 10.0f, 5.0f });
    mouse.up ({ 10.0f, 5.0f });
    flush();
    EXPECT_TRUE (chip.isBypassed());
    EXPECT_EQ (value (ids::bypass), 1.0f);
    EXPECT_EQ (greenPixels(), 0);

    // Space toggles back. The letter 'b' is not handled.
    EXPECT_TRUE (chip.keyPressed (key (juce::KeyPress::spaceKey)));
    flush();
    EXPECT_FALSE (chip.isBypassed());
    EXPECT_FALSE (chip.keyPressed (key ('b')));

    // Each toggle was its own undo step: the first undo takes back the Space press and the second
    // takes back the click.
    ASSERT_TRUE (undo());
    EXPECT_TRUE (chip.isBypassed());
    ASSERT_TRUE (undo());
    EXPECT_FALSE (chip.isBypassed());
}

TEST (IconButton, ShowsItsIconAmberWhilePressed)
{
    IconButton button ("Undo");
    button.icon = iconPathFromSvg (AssetData::undo_arrow_svg, (size_t) AssetData::undo_arrow_svgSize);
    ASSERT_FALSE (button.icon.isEmpty());
    button.setSize (30, 20);
    // Paints the button up or down into a 30 by 20 image and counts pixels whose red exceeds blue
    // by more than 60.
    const auto amberPixels = [&] (bool down)
    {
        return countPixels (testimages::paint (30, 20, [&] (juce::Graphics& g) { button.paintButton (g, false, down); }),
                            [] (juce::Colour c) { return c.getRed() > c.getBlue() + 60; });
    };
    EXPECT_EQ (amberPixels (false), 0);
    EXPECT_GT (amberPixels (true), 10);

    // The filled style must still draw amber while pressed.
    button.filled = true;
    EXPECT_GT (amberPixels (true), 10);
}

TEST_F (ControlTest, LampsFadeWhileShowingAndStopTheirTimerWhenDone)
{
    // The test needs a real desktop window, so it is skipped where no display connection exists.
    if (! desktopwindows::available())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    LedToggle lamp ("PING PONG");
    juce::AudioProcessorValueTreeState::ButtonAttachment attachment (processor.presetState, ids::pingPong, lamp);
    lamp.setSize (69, 41);
    lamp.addToDesktop (0);
    lamp.setVisible (true);
    // Gives the window time to appear so that isShowing() becomes true.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (lamp.isShowing());

    setFromHost (ids::pingPong, 1.0f);
    // Unlike the hidden lamp above, a showing lamp starts a fade and is still below half its level
    // right after the change.
    EXPECT_TRUE (lamp.isFading());
    EXPECT_LT (lamp.getLevel(), 0.5f) << "a showing lamp glides rather than jumps";

    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    EXPECT_GT (lamp.getLevel(), 0.2f) << "the timer moves it while it shows";

    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    EXPECT_EQ (lamp.getLevel(), 1.0f);
    EXPECT_FALSE (lamp.isFading()) << "the timer stops once the lamp has arrived";
    lamp.removeFromDesktop();
}
