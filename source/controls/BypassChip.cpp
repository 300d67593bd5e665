/*
 * A toggle for the bypass parameter. The attachment callback copies the parameter into bypassed
 * and repaints, so every input path only calls toggle(), which writes the opposite value as one
 * complete gesture. The paint and the accessibility text both read bypassed.
 */
#include "controls/BypassChip.h"

#include "controls/ControlAccessibility.h"
#include "look/BarSegment.h"
#include "look/Palette.h"

// Values above 0.5 count as bypassed. sendInitialUpdate runs last so bypassed matches the
// parameter before the first paint.
BypassChip::BypassChip (juce::RangedAudioParameter& bypass, juce::UndoManager* undo)
    : attachment (bypass, [this] (float v) { bypassed = v > 0.5f; repaint(); }, undo)
{
    setWantsKeyboardFocus (true);
    setTitle ("Power");
    attachment.sendInitialUpdate();
}

void BypassChip::toggle()
{
    // A complete gesture, so each toggle reaches the host and the undo manager as a single change.
    attachment.setValueAsCompleteGesture (bypassed ? 0.0f : 1.0f);
}

void BypassChip::mouseUp (const juce::MouseEvent& e)
{
    // The position test means a press dragged off the chip and released outside does nothing.
    if (e.mods.isLeftButtonDown() && getLocalBounds().contains (e.getPosition()))
        toggle();
}

std::unique_ptr<juce::AccessibilityHandler> BypassChip::createAccessibilityHandler()
{
    // Reads the inverse of the flag: bypassed is spoken as "off".
    return std::make_unique<kelvane::ControlAccessibility> (*this, juce::AccessibilityRole::toggleButton,
                                                            [this] { return juce::String (bypassed ? "off" : "on"); });
}

bool BypassChip::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false so they pass on to the parent.
    if (key.getKeyCode() != juce::KeyPress::spaceKey && key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    toggle();
    return true;
}

void BypassChip::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    kelvane::drawBarSegment (g, b, 4.8f, false, true, false);

    // Inset 0.6 px on each side. A 39 by 27 chip gives h = 25.8, w = 37.8, centre (19.5, 13.5) and
    // r = 3.225.
    const float h = juce::jmax (0.0f, b.getHeight() - 1.2f);
    const float w = juce::jmax (0.0f, b.getWidth() - 1.2f);
    const float cx = b.getX() + 0.6f + w / 2.0f;
    const float cy = b.getY() + 0.6f + h / 2.0f;
    const float r = h * 0.125f;

    juce::Path symbol;
    symbol.addCentredArc (cx, cy, r, r, 0.0f, 0.6283185f, 5.654867f, true);
    symbol.startNewSubPath (cx, cy - 1.18f * r);
    symbol.lineTo (cx, cy - 0.18f * r);

    // Stroke width has a floor of 0.9: at r = 3.225, 0.27r is 0.87, so 0.9 is used.
    const float t = juce::jmax (0.9f, 0.27f * r);
    const auto stroke = [&] (float width) {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };
    // Bypassed draws one outline-coloured stroke. Otherwise a faint green stroke three times as
    // wide sits under the full green one as a glow.
    if (bypassed)
    {
        g.setColour (kelvane::palette::outline);
    }
    else
    {
        g.setColour (kelvane::palette::signalGreen.withAlpha (0.22f));
        g.strokePath (symbol, stroke (3.0f * t));
        g.setColour (kelvane::palette::signalGreen);
    }
    g.strokePath (symbol, stroke (t));
}
