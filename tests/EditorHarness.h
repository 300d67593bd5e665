#pragma once

// A real editor on a real processor whose preset folders are temporary.

#include "ControlHarness.h"
#include "ScratchFolder.h"
#include "DesktopWindows.h"

#include "editor/DelayEditor.h"
#include "presets/PresetFolders.h"
#include "processor/DelayProcessor.h"

#include <gtest/gtest.h>

// Dialogs and menus are desktop windows: the test is skipped without a display.
#define requireWindows()                                                        \
    if (! desktopwindows::available())                                          \
        GTEST_SKIP() << "needs a display: run under xvfb-run"

class EditorTest : public ControlTest
{
protected:
    void SetUp() override
    {
        folder.createDirectory();
        processor.presetState.presetFolders = kelvane::PresetFolders (userFolder, factoryFolder);
        editor = std::make_unique<DelayEditor> (processor);
    }

    void TearDown() override
    {
        editor.reset();
        folder.deleteRecursively();
    }

    KelvaneContent& content() { return editor->getContent(); }
    void set (const char* id, float v) { setFromHost (id, v); }

    // The mouse arriving over a component, as the content hears of it through its nested listener.
    void hover (juce::Component& over)
    {
        content().mouseEnter (SyntheticMouse (over).event ({}, {}, 0));
    }

    static void runMessageLoop (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Runs the message loop until the condition holds, for three seconds at most; whether it came to hold.
    template <typename Condition>
    static bool runMessageLoopUntil (Condition&& condition)
    {
        for (int waited = 0; waited < 3000 && ! condition(); waited += 20)
            runMessageLoop (20);
        return condition();
    }

    juce::File folder = uniqueScratchFolder ("kelvane-editor-test");
    juce::File userFolder = folder.getChildFile ("user");
    juce::File factoryFolder = folder.getChildFile ("factory");
    std::unique_ptr<DelayEditor> editor;
};
