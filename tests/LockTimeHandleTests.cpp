// The lock time handle over the lock button, bound to a real processor's
// `lockTimeOffset`. How input is synthesised: see ControlHarness.h.

#include "ControlHarness.h"
#include "ImageHelpers.h"

#include "controls/LockTimeHandle.h"
#include "processor/ParameterLayout.h"

namespace ids = kelvane::ids;

namespace
{
class LockTimeHandleTest : public ControlTest
{
protected:
    // The fixture starts locked and 112 x 112. `reported` collects every value the handle passes
    // to onUserChange.
    LockTimeHandleTest()
    {
        handle.setSize (112, 112);
        handle.locked = true;
        handle.onUserChange = [this] (float v) { reported.push_back (v); };
        flush();
    }

    // One full gesture from `onTrack`, a point on the ring. Modifiers are applied only on the drag
    // event.
    void drag (juce::Point<float> by, juce::ModifierKeys mods = {})
    {
        mouse.down (onTrack);
        mouse.drag (onTrack + by, mods);
        mouse.up (onTrack + by);
    }

    // `mouse` and `gestures` are declared after `handle`, so both are built after it and destroyed
    // before it.
    KelvaneLockTimeHandle handle { parameter (ids::lockTimeOffset), &processor.undoManager };
    SyntheticMouse mouse { handle };
    GestureCounter gestures { parameter (ids::lockTimeOffset) };
    std::vector<float> reported;
    const juce::Point<float> onTrack { 24.0f, 24.0f };
};
} // namespace

TEST_F (LockTimeHandleTest, TakesInputOnlyOnItsRingWhileLocked)
{
    // The ring is a quarter circle about 46 pixels from (56, 56). Both ends, (56, 10) and (10,
    // 56), are 46 away, and (24, 24) is 45.25 away. (56, 20) at 36 is inside the ring and (1, 1)
    // at 77.8 is beyond it. (100, 56) is at 44 but lies outside the quarter.
    EXPECT_TRUE (handle.hitTest (56, 10));   // +25 % end of the track
    EXPECT_TRUE (handle.hitTest (10, 56));   // -25 % end
    EXPECT_TRUE (handle.hitTest (24, 24));
    EXPECT_FALSE (handle.hitTest (56, 56));  // the lock button's middle
    EXPECT_FALSE (handle.hitTest (100, 56)); // off the quarter circle
    EXPECT_FALSE (handle.hitTest (56, 20));  // inside the ring
    EXPECT_FALSE (handle.hitTest (1, 1));    // corner, beyond the ring

    // Unlocked, the handle ignores hits, keys, drags, wheel and double clicks. The value stays 0,
    // no gesture begins and nothing is reported.
    handle.locked = false;
    EXPECT_FALSE (handle.hitTest (56, 10));
    EXPECT_FALSE (handle.keyPressed (key (juce::KeyPress::upKey)));
    drag ({ 40.0f, -40.0f });
    mouse.wheel (0.0f, 1.0f);
    mouse.doubleClick (onTrack);
    EXPECT_EQ (value (ids::lockTimeOffset), 0.0f);
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_TRUE (reported.empty());
}

TEST_F (LockTimeHandleTest, DragsAreTwoHundredPixelsForTheRangeOrTwoThousandWithShift)
{
    // 40 right plus 40 up is 80 pixels. The range of 50 over 200 pixels gives 0.25 per pixel, so
    // 80 pixels gives 20. The drag is one undo step.
    drag ({ 40.0f, -40.0f });
    flush();
    EXPECT_FLOAT_EQ (value (ids::lockTimeOffset), 20.0f);
    EXPECT_FLOAT_EQ (reported.back(), 20.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    ASSERT_TRUE (undo());
    EXPECT_EQ (value (ids::lockTimeOffset), 0.0f);

    // With Shift, 80 pixels x 50 / 2000 = 2.
    drag ({ 40.0f, -40.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (value (ids::lockTimeOffset), 2.0f, 1.0e-4f);

    // -300 pixels clamps at -25, and no value below -25 is ever reported.
    drag ({ -300.0f, 0.0f });
    EXPECT_EQ (value (ids::lockTimeOffset), -25.0f);
    EXPECT_EQ (*std::min_element (reported.begin(), reported.end()), -25.0f);
}

TEST_F (LockTimeHandleTest, WheelAndKeysStepAndClampAtTheEnds)
{
    // The up key from 24.8 clamps at 25. The right key at 25 still reports, so each handled key
    // reports even when the clamped value is unchanged.
    setFromHost (ids::lockTimeOffset, 24.8f);
    EXPECT_TRUE (handle.keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_FLOAT_EQ (value (ids::lockTimeOffset), 25.0f);
    EXPECT_TRUE (handle.keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_FLOAT_EQ (value (ids::lockTimeOffset), 25.0f);
    EXPECT_EQ (reported, (std::vector<float> { 25.0f, 25.0f }));

    // Shift makes a key step 0.1, and Home resets to 0.
    EXPECT_TRUE (handle.keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR (value (ids::lockTimeOffset), 24.9f, 1.0e-4f);
    EXPECT_TRUE (handle.keyPressed (key (juce::KeyPress::homeKey)));
    EXPECT_EQ (value (ids::lockTimeOffset), 0.0f);
    EXPECT_FALSE (handle.keyPressed (key ('z')));

    // One wheel notch gives 0.5. A Shift wheel of -0.2 takes it to 0.4. A sideways wheel changes
    // nothing and reports nothing.
    mouse.wheel (0.0f, 1.0f);
    EXPECT_FLOAT_EQ (value (ids::lockTimeOffset), 0.5f);
    mouse.wheel (0.0f, -0.2f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (value (ids::lockTimeOffset), 0.4f, 1.0e-4f);
    const auto before = reported.size();
    mouse.wheel (1.0f, 0.0f);
    EXPECT_EQ (reported.size(), before);
    EXPECT_NEAR (value (ids::lockTimeOffset), 0.4f, 1.0e-4f);
}

TEST_F (LockTimeHandleTest, DoubleClickMidDragResetsAndEndsThatGestureOnce)
{
    mouse.down (onTrack);
    mouse.drag (onTrack + juce::Point<float> (20.0f, 0.0f));
    // 20 pixels x 0.25 = 5.
    EXPECT_FLOAT_EQ (value (ids::lockTimeOffset), 5.0f);
    // A double click mid-drag ends the drag's gesture, then resets to 0 in a second gesture. The
    // later mouse up must not end either one again.
    handle.mouseDoubleClick (mouse.event (onTrack, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE (handle.isDragging());
    EXPECT_EQ (value (ids::lockTimeOffset), 0.0f);
    mouse.up();
    EXPECT_EQ (gestures.begins, 2); // the drag, and the reset
    EXPECT_EQ (gestures.ends, 2);
    EXPECT_EQ (reported.back(), 0.0f);

    // A whole double click on the track is one undo step.
    setFromHost (ids::lockTimeOffset, -10.0f);
    flush();
    mouse.doubleClick (onTrack);
    flush();
    EXPECT_EQ (value (ids::lockTimeOffset), 0.0f);
    ASSERT_TRUE (undo());
    EXPECT_EQ (value (ids::lockTimeOffset), -10.0f);
}

// The destructor must close the open drag gesture, exactly once.
TEST_F (ControlTest, LockTimeHandleDestroyedMidDragEndsItsGestureOnce)
{
    GestureCounter gestures (parameter (ids::lockTimeOffset));
    {
        KelvaneLockTimeHandle handle (parameter (ids::lockTimeOffset), &processor.undoManager);
        handle.locked = true;
        SyntheticMouse mouse (handle);
        mouse.down ({ 24.0f, 24.0f });
        mouse.drag ({ 30.0f, 24.0f });
    }
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (LockTimeHandleTest, GlowsOnlyWhenLockedAndAwayFromZero)
{
    const auto paintHandle = [&] { return testimages::paint (112, 112, [&] (juce::Graphics& g) { handle.paint (g); }); };
    // Counts visible, strongly red-over-blue pixels in the 12 x 12 area at x 62 to 73, y 0 to 11,
    // near the +25 end of the track.
    const auto amberNearPlus = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 62; x < 74; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 40 && c.getRed() > c.getBlue() + 60)
                    ++count;
        return count;
    };
    setFromHost (ids::lockTimeOffset, 0.0f);
    EXPECT_EQ (amberNearPlus (paintHandle()), 0);
    setFromHost (ids::lockTimeOffset, 10.0f);
    EXPECT_GT (amberNearPlus (paintHandle()), 3);
    handle.locked = false;
    EXPECT_EQ (amberNearPlus (paintHandle()), 0);

    // angleForValue maps -25 to -pi/2 and +25 to 0, a quarter turn across the range.
    EXPECT_FLOAT_EQ (KelvaneLockTimeHandle::angleForValue (-25.0f), -juce::MathConstants<float>::halfPi);
    EXPECT_NEAR (KelvaneLockTimeHandle::angleForValue (25.0f), 0.0f, 1.0e-6f);
}
