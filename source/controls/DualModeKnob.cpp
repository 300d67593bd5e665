/*
 * A rotary knob that edits either the time or the division parameter, whichever
 * getActiveParameter() picks from activeSyncMode(). Each of the three attachments copies its
 * parameter's plain value into a field and repaints, so painting and stepping read those fields
 * rather than the parameters. Mouse, wheel and keys all go through setNormalisedValue and
 * sendValue, which pick a part-of-gesture or complete write from the dragging flag. A drag opens a
 * gesture on press and closes it on release, or in the destructor if the knob goes while one is
 * open. Paint draws the renderers' layers, then either a detent dot (sync) or a glowing arc
 * (time).
 */
#include "controls/DualModeKnob.h"

#include "controls/ControlAccessibility.h"
#include "controls/HandTravel.h"
#include "look/GlowArc.h"

#include <cmath>

namespace kelvane
{
namespace
{
    // Half of the knob's travel: angles run from -sweep to +sweep, and the time arc starts at
    // -sweep.
    constexpr float sweep = 2.355499f;
} // namespace

// Eleven dot positions as fractions of the knob square, indexed by the rounded division value (0
// to 10) in paint.
const std::array<juce::Point<float>, 11> DualModeKnob::detents { {
    { 0.166357f, 0.833643f }, { 0.050186f, 0.645911f }, { 0.033457f, 0.425651f }, { 0.118030f, 0.222119f },
    { 0.285316f, 0.078996f }, { 0.5f, 0.026952f },      { 0.714684f, 0.078996f }, { 0.882900f, 0.222119f },
    { 0.966543f, 0.425651f }, { 0.949814f, 0.645911f }, { 0.834572f, 0.833643f },
} };

// Each callback stores the plain value. The initial updates make the fields match the parameters
// before the first paint.
DualModeKnob::DualModeKnob (juce::RangedAudioParameter& time, juce::RangedAudioParameter& division,
                            juce::RangedAudioParameter& sync, juce::UndoManager* undo)
    : timeParameter (time),
      divisionParameter (division),
      timeAttachment (time, [this] (float v) { timeValue = v; repaint(); }, undo),
      divisionAttachment (division, [this] (float v) { divisionValue = v; repaint(); }, undo),
      syncAttachment (sync, [this] (float v) { syncMode = v > 0.5f; repaint(); }, undo)
{
    setWantsKeyboardFocus (true);
    timeAttachment.sendInitialUpdate();
    divisionAttachment.sendInitialUpdate();
    syncAttachment.sendInitialUpdate();
}

// Without this, a knob destroyed mid-drag would leave the host's gesture open.
DualModeKnob::~DualModeKnob()
{
    if (dragging)
        activeAttachment().endGesture();
}

juce::RangedAudioParameter& DualModeKnob::getActiveParameter() const
{
    return activeSyncMode() ? divisionParameter : timeParameter;
}

float DualModeKnob::angleForNormalised (float normalised)
{
    // Maps 0 to -sweep, 0.5 to 0 and 1 to +sweep.
    return normalised * 2.0f * sweep - sweep;
}

float DualModeKnob::getNormalisedValue() const
{
    const auto& range = getActiveParameter().getNormalisableRange();
    // Clamped, so a plain value outside the range still gives a usable angle and step base.
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (activeSyncMode() ? divisionValue : timeValue));
}

// Compares the normalised value before and after the write, so onUserChange fires only on a real
// change; for example, a drag that rounds back to the same division stays silent.
void DualModeKnob::sendValue (float denormalised, bool asPartOfGesture)
{
    auto& parameter = getActiveParameter();
    const float before = parameter.getValue();
    if (asPartOfGesture)
        activeAttachment().setValueAsPartOfGesture (denormalised);
    else
        activeAttachment().setValueAsCompleteGesture (denormalised);
    if (parameter.getValue() != before && onUserChange)
        onUserChange();
}

void DualModeKnob::setNormalisedValue (float normalised)
{
    // In sync mode the plain value is rounded to a whole step. If the division range were 0 to 10,
    // a normalised 0.47 would give 4.7 and so send 5.
    float v = getActiveParameter().getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
    if (activeSyncMode())
        v = std::round (v);
    // Writes during a drag join the open gesture; wheel and key steps each form their own complete
    // gesture.
    sendValue (v, dragging);
}

void DualModeKnob::step (float normalisedStep)
{
    setNormalisedValue (getNormalisedValue() + normalisedStep);
}

void DualModeKnob::mouseDown (const juce::MouseEvent& e)
{
    clicks.pressed (e);
    // Kept so mouseUp can tell the click tracker whether this press changed the value.
    valueAtPress = getNormalisedValue();
    // A right click opens the value editor and starts no drag or gesture.
    if (e.mods.isRightButtonDown() && onValueEdit)
    {
        onValueEdit (getActiveParameter());
        return;
    }
    if (e.mods.isAltDown() && e.mods.isLeftButtonDown())
    {
        resetToDefault();
        return;
    }
    // Closes a gesture left open by an earlier press that never got its mouseUp, so begin and end
    // stay paired.
    if (dragging)
        activeAttachment().endGesture();
    dragSyncMode = syncMode;
    dragging = true;
    // The drag is relative to the value at the press, not to where the click landed.
    dragStartNormalised = getNormalisedValue();
    activeAttachment().beginGesture();
}

void DualModeKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const auto travel = handTravel (*this, e, handTravelScale);
    // 200 units of travel cover the whole range: travel (30, -20) adds (30 + 20) / 200 = 0.25 to
    // the start value.
    setNormalisedValue (dragStartNormalised + (travel.x - travel.y) / 200.0f);
}

void DualModeKnob::mouseUp (const juce::MouseEvent& e)
{
    clicks.released (e, getNormalisedValue() != valueAtPress);
    if (! dragging)
        return;
    activeAttachment().endGesture();
    dragging = false;
}

void DualModeKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    // Resets only when the click tracker accepts the two clicks as a double click.
    if (clicks.makeADoubleClick())
        resetToDefault();
}

void DualModeKnob::resetToDefault()
{
    auto& parameter = getActiveParameter();
    // The default is stored normalised, so it is converted to a plain value and sent as one
    // complete gesture.
    sendValue (parameter.convertFrom0to1 (parameter.getDefaultValue()), false);
}

void DualModeKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (juce::approximatelyEqual (wheel.deltaY, 0.0f))
        return;
    // Only the sign of the wheel delta counts: one notch moves 0.1 in sync mode and 0.02 in time
    // mode, whatever its size.
    const float size = activeSyncMode() ? 0.1f : 0.02f;
    step (wheel.deltaY > 0.0f ? size : -size);
}

bool DualModeKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey && onValueEdit)
    {
        onValueEdit (getActiveParameter());
        return true;
    }
    float direction = 0.0f;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1.0f;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1.0f;
    else
        return false;
    // Keys step more finely in time mode (0.005, so 200 presses cross the range) and by 0.1 in
    // sync mode.
    step (direction * (activeSyncMode() ? 0.1f : 0.005f));
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> DualModeKnob::createAccessibilityHandler()
{
    return std::make_unique<ControlAccessibility> (*this, juce::AccessibilityRole::slider, [this]
    {
        // A spokenValue callback, when set, replaces the parameter's own text.
        return spokenValue ? spokenValue() : getActiveParameter().getCurrentValueAsText();
    });
}

juce::Rectangle<float> DualModeKnob::knobSquare() const
{
    const auto bounds = getLocalBounds().toFloat();
    const float size = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // The largest centred square: bounds of 130 by 100 give a 100 by 100 square at the centre.
    return juce::Rectangle<float> (size, size).withCentre (bounds.getCentre());
}

void DualModeKnob::paint (juce::Graphics& g)
{
    const auto square = knobSquare();
    const float size = square.getWidth();
    const float n = getNormalisedValue();
    const float angle = angleForNormalised (n);

    // Layers are drawn in order: still layer, knob body, then the value indicator on top.
    if (stillRenderer)
        stillLayer.draw (g, *this, [&] (juce::Graphics& layer, const PixelGrid&) { stillRenderer (layer, square); });
    if (knobRenderer)
        knobRenderer (g, *this, square, angle);

    if (activeSyncMode())
    {
        // Clamped to 0..10 so an out-of-range division value can never index past the table.
        const int index = juce::jlimit (0, 10, (int) std::nearbyint (divisionValue));
        const auto detent = detents[(size_t) index];
        if (detentRenderer)
            detentRenderer (g, { square.getX() + size * detent.x, square.getY() + size * detent.y }, size * 0.054651f * 0.22f);
    }
    else if (n > 0.0f)
    {
        // For a 124 px square, the radius is about 45.5 px.
        const float radius = size * 0.366699f;
        juce::Path arc;
        arc.addCentredArc (square.getCentreX(), square.getCentreY(), radius, radius, 0.0f, -sweep, angle, true);
        drawAmberGlowArc (g, arc, 1.0f, 1.0f);
    }
}
} // namespace kelvane
