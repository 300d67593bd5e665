/*
 * Implements a three-position lever that writes its parameter and follows it back. Input never
 * sets `position` directly: it sends valueForPosition[positionAt (y)] to the attachment, and
 * parameterChanged maps the value back to a position and starts the glide. paint draws the lever
 * at the gliding position but highlights the label at `position`, so the label changes at once
 * while the lever travels. The attachment is declared after glide so the callback, which glides,
 * finds it built. snapTo after sendInitialUpdate makes the first display start in place rather
 * than gliding.
 */
#include "controls/ThreePositionSwitch.h"

#include "controls/ControlAccessibility.h"
#include "controls/LeverCaps.h"
#include "controls/SwitchParts.h"
#include "look/RecessedSlot.h"

#include <cmath>

namespace kelvane
{
ThreePositionSwitch::ThreePositionSwitch (juce::RangedAudioParameter& parameter, juce::Font fontIn,
                                          std::array<juce::String, 3> labelsIn, std::array<int, 3> values,
                                          juce::UndoManager* undo)
    : font (std::move (fontIn)),
      labels (std::move (labelsIn)),
      valueForPosition (values),
      capTexture (FilteredPicture (makeVerticalLeverCap())),
      attachment (parameter, [this] (float v) { parameterChanged (v); }, undo)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attachment.sendInitialUpdate();
    glide.snapTo ((float) position);
}

// A switch that goes away mid-drag still closes the host's gesture.
ThreePositionSwitch::~ThreePositionSwitch()
{
    if (dragging)
        attachment.endGesture();
}

int ThreePositionSwitch::positionAt (float y)
{
    // Positions are 18.4 apart from y = 13.6, rounded to the nearest and clamped: y = 32 gives 1,
    // y = 0 gives 0 and y = 100 gives 2.
    return juce::jlimit (0, 2, (int) std::nearbyint ((y - positionY (0)) / 18.4f));
}

void ThreePositionSwitch::parameterChanged (float value)
{
    // The value is rounded before matching, and a value no position stands for leaves the switch
    // unchanged.
    const int v = (int) std::nearbyint (value);
    for (int i = 0; i < 3; ++i)
    {
        if (valueForPosition[(size_t) i] == v)
        {
            position = i;
            glide.glideTo ((float) i);
            repaint();
            return;
        }
    }
}

void ThreePositionSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;
    grabKeyboardFocus();
    dragging = true;
    attachment.beginGesture();
    // A press jumps the lever straight to the position under the pointer, as part of the gesture
    // it opens.
    attachment.setValueAsPartOfGesture ((float) valueForPosition[(size_t) positionAt (e.position.y)]);
}

void ThreePositionSwitch::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        attachment.setValueAsPartOfGesture ((float) valueForPosition[(size_t) positionAt (e.position.y)]);
}

void ThreePositionSwitch::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    attachment.endGesture();
    dragging = false;
}

bool ThreePositionSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    int p = position;
    // Arrows move one position and Home and End go to the ends. The position is clamped below, so
    // Up at the top resends the top's value.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        --p;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        ++p;
    else if (code == juce::KeyPress::homeKey)
        p = 0;
    else if (code == juce::KeyPress::endKey)
        p = 2;
    else
        return false;

    // A disabled switch still consumes these keys but sends nothing.
    if (isEnabled())
        attachment.setValueAsCompleteGesture ((float) valueForPosition[(size_t) juce::jlimit (0, 2, p)]);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ThreePositionSwitch::createAccessibilityHandler()
{
    return std::make_unique<ControlAccessibility> (*this, juce::AccessibilityRole::slider,
                                                   [this] { return spokenValue ? spokenValue() : labels[(size_t) position]; });
}

void ThreePositionSwitch::paint (juce::Graphics& g)
{
    drawRecessedSlot (g, { 2.8f, 1.3f, 15.0f, 61.5f });

    // The 20.2-tall lever is centred on the gliding position: at position 1 its top is 21.9 and
    // its centre 32.0, which is positionY (1).
    const float leverTop = glide.getPosition() * 18.4f + positionY (0) - 10.1f;
    switchParts::drawLeverShadow (g, { 4.6f, leverTop, 11.4f, 20.2f }, 1.0f);
    g.setColour (juce::Colour (0xff171919));
    g.fillRoundedRectangle (4.3f, leverTop - 0.3f, 12.0f, 20.8f, 6.0f);
    g.setOpacity (1.0f);
    capTexture.draw (g, { 4.6f, leverTop, 11.4f, 20.2f });

    const auto labelFont = font.withHeight (10.0f);
    const juce::Colour amber (0xffe9a13b);
    for (int i = 0; i < 3; ++i)
    {
        // Each label sits in a 16 by 10 box to the right of the slot, centred on its position. A
        // minimum horizontal scale of 1 keeps the glyphs unsqueezed.
        const auto label = switchParts::labelPath (labels[(size_t) i], labelFont, { 23.5f, positionY (i) - 5.0f, 16.0f, 10.0f },
                                                   juce::Justification::centred, 1.0f);
        switchParts::drawLabel (g, label, i == position, juce::Colour (0xffefb15a), juce::Colour (0xff555b60), amber);
    }
}

std::unique_ptr<ThreePositionSwitch> makeFilterTypeSwitch (juce::RangedAudioParameter& filterType, juce::Font font,
                                                           juce::UndoManager* undo)
{
    // From top to bottom the positions send parameter values 0, 2 and 1.
    return std::make_unique<ThreePositionSwitch> (filterType, std::move (font), std::array<juce::String, 3> { "HP", "NH", "LP" },
                                                  std::array<int, 3> { 0, 2, 1 }, undo);
}
} // namespace kelvane
