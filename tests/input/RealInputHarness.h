#pragma once

// The editor in a real window on the display, driven by real input: the
// XTest extension makes the X server itself press buttons, move the pointer
// and type, so every event goes through the framework's event loop, its mouse
// source, focus handling and click counting exactly as a user's would.
// Positions are given in the panel's design units and turned into screen
// pixels through the editor's real scale.

#include "EditorHarness.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

class RealInputTest : public EditorTest
{
protected:
    void SetUp() override
    {
        if (! desktopwindows::available())
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        EditorTest::SetUp();
        showEditor();
    }

    void TearDown() override
    {
        if (display() != nullptr)
            releaseEverything();
        EditorTest::TearDown();
    }

    static ::Display* display() { return desktopwindows::connection(); }

    // Puts the editor on the screen at a known place, in front and with the keyboard.
    void showEditor (int width = 594, int height = 548)
    {
        editor->setSize (width, height);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        ASSERT_TRUE (runMessageLoopUntil ([this] { return editor->getPeer() != nullptr && editor->isShowing(); }));
        XSetInputFocus (display(), (Window) reinterpret_cast<std::uintptr_t> (editor->getPeer()->getNativeHandle()), RevertToParent, CurrentTime);
        XSync (display(), False);
        runMessageLoopUntil ([this] { return editor->getPeer()->isFocused(); });
        moveTo (quietSpot);
        // A new window's first paint keeps the message thread busy, and a
        // press it has not caught up with goes where the pointer was before.
        runMessageLoop (300);
    }

    // A new editor for the same processor, shown like the first.
    void reopenEditor (int width = 594, int height = 548)
    {
        editor.reset();
        editor = std::make_unique<DelayEditor> (processor);
        showEditor (width, height);
    }

    juce::Point<int> onScreen (juce::Point<float> design)
    {
        return content().localPointToGlobal (design).roundToInt();
    }

    void moveTo (juce::Point<float> design) { moveToScreen (onScreen (design)); }

    void moveToScreen (juce::Point<int> p)
    {
        XTestFakeMotionEvent (display(), -1, p.x, p.y, CurrentTime);
        XSync (display(), False);
        runMessageLoopUntil ([p] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == p; });
    }

    // The pointer in screen pixels from where it is, in a few steps, as a hand moves it.
    void moveBy (juce::Point<int> pixels, int steps = 4)
    {
        const auto start = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        for (int i = 1; i <= steps; ++i)
            moveToScreen (start + pixels * i / steps);
    }

    // Button 1 left, 2 middle, 3 right. Unless `quick`, a press waits until
    // the previous one can no longer make a double click with it.
    void press (unsigned int button = 1, bool quick = false)
    {
        if (! quick)
            while (juce::Time::getMillisecondCounterHiRes() - lastPressTime < 500.0)
                runMessageLoop (20);
        lastPressTime = juce::Time::getMillisecondCounterHiRes();
        XTestFakeButtonEvent (display(), button, True, CurrentTime);
        XSync (display(), False);
        runMessageLoopUntil ([] { return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); });
        runMessageLoop (10);
    }

    void release (unsigned int button = 1)
    {
        XTestFakeButtonEvent (display(), button, False, CurrentTime);
        XSync (display(), False);
        runMessageLoopUntil ([] { return ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); });
        runMessageLoop (10);
    }

    void click (juce::Point<float> design, unsigned int button = 1, bool quick = false)
    {
        moveTo (design);
        press (button, quick);
        release (button);
    }

    void doubleClick (juce::Point<float> design)
    {
        click (design);
        click (design, 1, true);
    }

    // Presses at a point, moves the pointer by screen pixels and lets go.
    void drag (juce::Point<float> design, juce::Point<int> pixels, bool quick = false)
    {
        moveTo (design);
        press (1, quick);
        moveBy (pixels);
        release();
    }

    void wheel (juce::Point<float> design, int notches)
    {
        moveTo (design);
        for (int i = 0; i < std::abs (notches); ++i)
        {
            const unsigned int button = notches > 0 ? 4 : 5;
            XTestFakeButtonEvent (display(), button, True, CurrentTime);
            XTestFakeButtonEvent (display(), button, False, CurrentTime);
            XSync (display(), False);
            runMessageLoop (30);
        }
    }

    void keyDown (KeySym symbol)
    {
        XTestFakeKeyEvent (display(), XKeysymToKeycode (display(), symbol), True, CurrentTime);
        XSync (display(), False);
        runMessageLoop (20);
    }

    void keyUp (KeySym symbol)
    {
        XTestFakeKeyEvent (display(), XKeysymToKeycode (display(), symbol), False, CurrentTime);
        XSync (display(), False);
        runMessageLoop (20);
    }

    void type (KeySym symbol)
    {
        keyDown (symbol);
        keyUp (symbol);
        runMessageLoop (20);
    }

    // Digits, letters, '.', '-', ',' and spaces.
    void type (const juce::String& text)
    {
        for (auto c : text)
        {
            const KeySym symbol = c == '.' ? XK_period : c == '-' ? XK_minus : c == ',' ? XK_comma : c == ' ' ? XK_space
                                                                                                   : (KeySym) c;
            type (symbol);
        }
    }

    // Leaves no button or modifier held for the next test.
    void releaseEverything()
    {
        for (unsigned int button = 1; button <= 3; ++button)
            XTestFakeButtonEvent (display(), button, False, CurrentTime);
        for (const KeySym symbol : std::initializer_list<KeySym> { XK_Shift_L, XK_Alt_L, XK_Control_L })
            XTestFakeKeyEvent (display(), XKeysymToKeycode (display(), symbol), False, CurrentTime);
        XSync (display(), False);
        runMessageLoop (30);
    }

    // A component's centre in the panel's design units.
    juce::Point<float> centreOf (juce::Component& c)
    {
        return content().getLocalPoint (&c, c.getLocalBounds().toFloat().getCentre());
    }

    // The items of every open menu window.
    static std::vector<juce::Component*> openMenuItems()
    {
        std::vector<juce::Component*> found;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    found.push_back (child);
                collect (*child);
            }
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            collect (*desktop.getComponent (i));
        return found;
    }

    static juce::String titleOf (juce::Component& item) { return item.getAccessibilityHandler()->getTitle(); }

    // The item of an open menu that reads `text`, or nullptr.
    static juce::Component* findMenuItem (const juce::String& text)
    {
        for (auto* item : openMenuItems())
            if (titleOf (*item) == text)
                return item;
        return nullptr;
    }

    void clickOnScreen (juce::Component& c)
    {
        moveToScreen (c.getScreenBounds().getCentre());
        press();
        release();
    }

    // Clicks the item of the open menu that reads `text`.
    bool clickMenuItem (const juce::String& text)
    {
        auto* item = findMenuItem (text);
        if (item != nullptr)
            clickOnScreen (*item);
        return item != nullptr;
    }

    bool valueEntryOpen() { return content().getValueEditor().isShowing(); }

    // Parts of the panel no control covers: the empty strip above the lock and the buffer display.
    static inline const juce::Point<float> quietSpot { 320.0f, 172.0f };
    static inline const juce::Point<float> displaySpot { 240.0f, 100.0f };

    double lastPressTime = 0.0;

};
