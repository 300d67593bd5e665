// What one repaint of each control costs at the editor's own size and at
// twice that (a scaled host window). Animated controls repaint up to 60
// times a second while they move; the time knob repaints on every change.

#include "PaintBenchmark.h"

#include "controls/BypassChip.h"
#include "controls/DualModeKnob.h"
#include "controls/LedToggle.h"
#include "controls/LockTimeHandle.h"
#include "controls/NaturalAmberLockButton.h"
#include "controls/ThreePositionSwitch.h"
#include "controls/TimeKnobPainters.h"
#include "controls/ToggleSwitch.h"
#include "look/ResourceLoading.h"
#include "look/VectorIcons.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterLayout.h"

#include <AssetData.h>

#include <benchmark/benchmark.h>

namespace
{
// One processor shared by every benchmark in this file, built on first use, so controls attach to
// its real parameters without each one paying for construction.
DelayProcessor& sharedProcessor()
{
    static DelayProcessor processor;
    return processor;
}

// The id must name a parameter in the processor's state, because the result is dereferenced
// unchecked.
juce::RangedAudioParameter& parameter (const char* id)
{
    return *sharedProcessor().presetState.getParameter (id);
}

void BM_PaintTimeKnob (benchmark::State& state)
{
    // Attached to time, division and sync with no undo manager. The renderers set next are the
    // ones that draw the knob and its detent dot.
    kelvane::DualModeKnob knob (parameter (kelvane::ids::delayMs), parameter (kelvane::ids::division),
                                parameter (kelvane::ids::sync), nullptr);
    knob.stillRenderer = kelvane::drawTimeKnobGems;
    knob.knobRenderer = kelvane::drawTimeKnob;
    knob.detentRenderer = kelvane::drawTimeKnobDetent;
    // With the arguments 10 and 20, paintRepeatedly draws into 124 and 248 px square images.
    knob.setSize (124, 124);
    paintRepeatedly (state, knob);
}

void BM_PaintSlideSwitch (benchmark::State& state)
{
    // The thumb is a darkened drawable made from the embedded SVG. The labels go to the switch as
    // given.
    kelvane::ToggleSwitch toggle (parameter (kelvane::ids::sync), "SYNC", "MS",
                                  kelvane::darkenedSwitchDrawable (AssetData::switch_thumb_svg, (size_t) AssetData::switch_thumb_svgSize),
                                  nullptr, true);
    toggle.setSize (117, 22);
    paintRepeatedly (state, toggle);
}

void BM_PaintFilterSwitch (benchmark::State& state)
{
    // The factory returns a pointer; the switch is sized and painted through it.
    auto filter = kelvane::makeFilterTypeSwitch (parameter (kelvane::ids::filterType), juce::Font (10.0f), nullptr);
    filter->setSize (40, 65);
    paintRepeatedly (state, *filter);
}

void BM_PaintLampButton (benchmark::State& state)
{
    kelvane::LedToggle lamp ("PING PONG");
    lamp.ledRenderer = kelvane::amberLedRenderer();
    lamp.setSize (69, 34);
    // A nonzero level, so the timing covers the lit LED and not only the dark one.
    lamp.setLevel (0.5f);
    paintRepeatedly (state, lamp);
}

// The lock button lighting up, with the time handle over it.
void BM_PaintLockButtonAndHandle (benchmark::State& state)
{
    skin::NaturalAmberLockButton button ("LOCK");
    // The second image is left empty; only the first is loaded from the embedded PNG.
    button.setImages (kelvane::imageFromPng (AssetData::lock_natural_amber_png, (size_t) AssetData::lock_natural_amber_pngSize), {});
    button.setLevel (0.5f);
    button.setSize (112, 112);
    KelvaneLockTimeHandle handle (parameter (kelvane::ids::lockTimeOffset), nullptr);
    handle.locked = true;
    handle.setBounds (button.getLocalBounds());
    // As a child of the button, the handle is painted by the button's paintEntireComponent, so one
    // timing covers both.
    button.addAndMakeVisible (handle);
    paintRepeatedly (state, button);
}

void BM_PaintBypassChip (benchmark::State& state)
{
    BypassChip chip (parameter (kelvane::ids::bypass), nullptr);
    chip.setSize (39, 27);
    paintRepeatedly (state, chip);
}
} // namespace

// Arguments are the scale in tenths: 10 is 1.0x, 20 is 2.0x.
BENCHMARK (BM_PaintTimeKnob)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintSlideSwitch)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintFilterSwitch)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintLampButton)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintLockButtonAndHandle)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintBypassChip)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);
