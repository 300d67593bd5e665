/*
 * Implements a two-position lever switch bound to a parameter through a ParameterAttachment.
 * Parameter changes arrive in parameterChanged, which sets leftSelected and starts the glide.
 * Clicks and keys go through select, which writes the parameter as one complete gesture and so
 * reaches the lever only through the attachment's callback. paint draws the slot, lever shadow,
 * thumb and clipped cap at the glide's offset, then one label on each side.
 */
#include "controls/ToggleSwitch.h"

#include "controls/ControlAccessibility.h"
#include "controls/LeverCaps.h"
#include "controls/SwitchParts.h"
#include "look/RecessedSlot.h"

namespace kelvane
{
ToggleSwitch::ToggleSwitch (juce::RangedAudioParameter& parameter, juce::String left, juce::String right,
                            std::unique_ptr<juce::Drawable> thumbDrawable, juce::UndoManager* undo, bool invertIn)
    : leftLabel (std::move (left)),
      rightLabel (std::move (right)),
      thumb (std::move (thumbDrawable)),
      capTexture (FilteredPicture (makeHorizontalLeverCap())),
      invert (invertIn),
      attachment (parameter, [this] (float v) { parameterChanged (v); }, undo)
{
    if (thumb != nullptr)
        thumb->replaceColour (juce::Colour (0xff17181b), juce::Colour (0xff171919));
    setWantsKeyboardFocus (true);
    setTitle (leftLabel + " / " + rightLabel);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The initial update sets leftSelected through parameterChanged. snapTo then puts the lever on
    // that side, so the first paint shows no glide.
    attachment.sendInitialUpdate();
    glide.snapTo (leftSelected ? 1.0f : 0.0f);
}

void ToggleSwitch::parameterChanged (float value)
{
    // With invert false, value 1 gives left = (false == true) = false, so the right side. With
    // invert true, the same value selects left.
    const bool left = (invert == (value > 0.5f));
    if (left == leftSelected)
        return;
    leftSelected = left;
    glide.glideTo (left ? 1.0f : 0.0f);
}

void ToggleSwitch::select (bool left)
{
    // This inverts parameterChanged's mapping: choosing left writes 0 when invert is false and 1
    // when it is true.
    attachment.setValueAsCompleteGesture (left == invert ? 1.0f : 0.0f);
}

void ToggleSwitch::mouseUp (const juce::MouseEvent& e)
{
    // Only a left-button click counts; a drag that ends here changes nothing.
    if (! e.mouseWasClicked() || ! e.mods.isLeftButtonDown())
        return;
    // The half of the component that was clicked picks the side, not where the lever is; clicking
    // the side already selected does nothing.
    const bool left = e.position.x < (float) getWidth() * 0.5f;
    if (left != leftSelected)
        select (left);
}

bool ToggleSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        select (true);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        select (false);
    else if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        select (! leftSelected);
    else
        return false;
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ToggleSwitch::createAccessibilityHandler()
{
    return std::make_unique<ControlAccessibility> (*this, juce::AccessibilityRole::toggleButton, [this]
    {
        return spokenValue ? spokenValue() : (leftSelected ? leftLabel : rightLabel);
    });
}

juce::Colour ToggleSwitch::glowColour() const
{
    // The active colour serves as the glow only when its blue exceeds 90% of its red. The default
    // 0xffefb15a has red 239 and blue 90, and 215 > 90, so the fixed amber is used.
    return activeColour.getFloatRed() * 0.9f < activeColour.getFloatBlue() ? activeColour : juce::Colour (0xffe9a13b);
}

void ToggleSwitch::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The slot takes 55% of the width, at most 56.16, at a 3.12:1 ratio. A 100-wide switch gets sw
    // 55 and sh about 17.6.
    const float sw = juce::jmin (bounds.getWidth() * 0.55f, 56.16f);
    const float sh = sw / 3.12f;
    const float sx = bounds.getCentreX() - sw / 2.0f;
    const float sy = bounds.getCentreY() - sh / 2.0f;
    drawRecessedSlot (g, { sx, sy, sw, sh });

    const float u = sw / 46.8f;
    // A glide of 1 (left) shifts the lever and thumb left by 0.472222 of the slot width. At sw
    // 46.8, where u is 1, that is about 22.1, moving the lever from x 24.3 to 2.2.
    const float offset = -glide.getPosition() * 0.472222f * sw;
    const juce::Rectangle<float> lever (sx + 24.3f * u + offset, sy + 1.8f * u, 20.2f * u, 11.4f * u);
    switchParts::drawLeverShadow (g, lever, u);

    if (thumb != nullptr)
        thumb->drawWithin (g, { sx + offset, sy, sw, sh }, juce::RectanglePlacement::stretchToFit, 1.0f);

    {
        // The saved state limits the rounded clip and the opacity to the cap, so the labels drawn
        // afterwards are not clipped.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (lever.reduced (0.25f * u), 5.45f * u);
        g.reduceClipRegion (clip);
        g.setOpacity (1.0f);
        capTexture.draw (g, lever);
    }

    const auto labelFont = font.withHeight (10.0f);
    const auto glow = glowColour();
    const auto h = bounds.getHeight();
    // The left label fills from 0.8 to 4 short of the slot, aligned right, and lights when
    // leftSelected; the right label mirrors this past the slot.
    switchParts::drawLabel (g, switchParts::labelPath (leftLabel, labelFont, { 0.8f, 0.0f, sx - 4.0f, h },
                                                       juce::Justification::centredRight, 1.0f),
                            leftSelected, activeColour, inactiveColour, glow);
    switchParts::drawLabel (g, switchParts::labelPath (rightLabel, labelFont,
                                                       { sx + sw + 3.2f, 0.0f, bounds.getWidth() - (sx + sw) - 4.0f, h },
                                                       juce::Justification::centredLeft, 1.0f),
                            ! leftSelected, activeColour, inactiveColour, glow);
}
} // namespace kelvane
