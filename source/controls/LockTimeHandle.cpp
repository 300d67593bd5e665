/*
 * Draws and drives the ribbed grip that sets the lock-time offset on a quarter-circle track, in a
 * fixed frame centred on (56, 56). The displayed `value` is assigned only in the attachment's
 * callback, which also repaints. Clicks, the wheel and keys go through setComplete as single
 * clamped gestures. A drag opens a gesture in mouseDown, updates it in mouseDrag and is closed by
 * endDrag, which every path that could leave a gesture open calls first. While unlocked, hitTest
 * and all input handlers do nothing, and paint draws the track, glow, centre tick, engraved signs
 * and finally the grip at angleForValue (value).
 */
#include "controls/LockTimeHandle.h"

#include "controls/ControlAccessibility.h"
#include "controls/HandTravel.h"
#include "controls/LeverCaps.h"
#include "look/GlowArc.h"

#include <cmath>

namespace
{
// The track's centre, shared by pointAt, trackArc and hitTest so the drawing and the clickable
// band stay concentric.
const juce::Point<float> centre { 56.0f, 56.0f };
constexpr float trackRadius = 45.2f;
// Radians per degree (π/180); angles below are written in degrees and multiplied by this.
constexpr float degrees = 0.017453292f;

// Angles run clockwise from twelve o'clock: x uses sin and y subtracts cos because screen y grows
// downward. At radius 45.2, angle 0 gives (56, 10.8) and -90° gives (10.8, 56).
juce::Point<float> pointAt (float angle, float radius)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Path trackArc (float from, float to)
{
    juce::Path arc;
    // addCentredArc uses the same clockwise-from-twelve convention as pointAt, so a span of angles
    // here lines up with the grip positions.
    arc.addCentredArc (centre.x, centre.y, trackRadius, trackRadius, 0.0f, from, to, true);
    return arc;
}

// A short horizontal stroke below the track's left end, which is where value -25 (angle -90°)
// sits.
juce::Path minusSign()
{
    juce::Path sign;
    sign.startNewSubPath (4.0f, 68.0f);
    sign.lineTo (8.0f, 68.0f);
    return sign;
}

// Half the sign stroke width. The minus is stroked at twice this and the plus's arms are this far
// from their centre lines, so both signs are equally thick.
constexpr float signHalfWidth = 0.95f * 0.5f;
// Near the track's top end, where value +25 (angle 0) sits.
const juce::Point<float> plusCentre { 68.0f, 6.0f };
constexpr float plusArm = 2.0f;

juce::Path plusSign()
{
    juce::Path sign;
    sign.startNewSubPath (plusCentre.x - plusArm, plusCentre.y);
    sign.lineTo (plusCentre.x + plusArm, plusCentre.y);
    sign.startNewSubPath (plusCentre.x, plusCentre.y - plusArm);
    sign.lineTo (plusCentre.x, plusCentre.y + plusArm);
    return sign;
}

// The area of a stroked sign, as a shape that covers each point once.
juce::Path minusOutline()
{
    juce::Path outline;
    // Turns the rounded stroke into a fillable area, which engraveSign needs for clipping and for
    // its even-odd shadow.
    roundStroke (2.0f * signHalfWidth).createStrokedPath (outline, minusSign());
    return outline;
}

// The plus's two strokes overlap in its middle, and the even-odd shadow of
// the engraving would fill what is covered twice, leaving a dark blob: its
// outline is drawn as one cross with round ends instead.
juce::Path plusOutline()
{
    constexpr float quarter = juce::MathConstants<float>::halfPi;
    // The outline is traced clockwise: each arm ends in a half circle of radius w centred on the
    // arm's tip, and the inner corners sit at (x ± w, y ± w).
    const float x = plusCentre.x, y = plusCentre.y, a = plusArm, w = signHalfWidth;
    juce::Path p;
    p.startNewSubPath (x - w, y - a);
    p.addCentredArc (x, y - a, w, w, 0.0f, -quarter, quarter);
    p.lineTo (x + w, y - w);
    p.lineTo (x + a, y - w);
    p.addCentredArc (x + a, y, w, w, 0.0f, 0.0f, 2.0f * quarter);
    p.lineTo (x + w, y + w);
    p.lineTo (x + w, y + a);
    p.addCentredArc (x, y + a, w, w, 0.0f, quarter, 3.0f * quarter);
    p.lineTo (x - w, y + w);
    p.lineTo (x - a, y + w);
    p.addCentredArc (x - a, y, w, w, 0.0f, 2.0f * quarter, 4.0f * quarter);
    p.lineTo (x - w, y - w);
    p.closeSubPath();
    return p;
}

// A sign cut into the panel: a dark groove with a light lower lip and a
// shadow under its upper inner edge.
void engraveSign (juce::Graphics& g, const juce::Path& outline)
{
    // Drawn in three layers: a dark copy shifted up 0.25, a light lip shifted down 0.42, then the
    // groove itself over both. Only the offset slivers of the first two stay visible.
    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, -0.25f));
    g.setColour (juce::Colour (0xffc4cdd0).withAlpha (0.3f));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, 0.42f));
    g.setColour (juce::Colour (0xff111719).withAlpha (0.66f));
    g.fillPath (outline);

    const juce::Graphics::ScopedSaveState state (g);
    // Clipping to the sign confines the shadow to the groove.
    g.reduceClipRegion (outline);
    const auto bounds = outline.getBounds().expanded (2.0f);
    juce::Path shadow;
    // Even-odd filling of this rectangle plus the sign shifted 0.4 down darkens only the strip
    // along the groove's upper edge that the shifted copy no longer covers.
    shadow.addRectangle (bounds.getX(), bounds.getY(), juce::jmax (0.0f, bounds.getWidth()), juce::jmax (0.0f, bounds.getHeight()));
    shadow.addPath (outline, juce::AffineTransform::translation (0.0f, 0.4f));
    shadow.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillPath (shadow);
}

// A wedge in local coordinates around the origin, 12 wide at y = 5.4 and narrowing to 5.4 wide at
// y = -5.7. After the rotation in drawLockHandleGrip, local +y points toward the track centre, so
// the wide end faces inward.
juce::Path gripOutline()
{
    juce::Path p;
    p.startNewSubPath (-6.0f, 5.4f);
    p.quadraticTo (0.0f, 4.6f, 6.0f, 5.4f);
    p.quadraticTo (6.7f, 5.4f, 6.3f, 3.8f);
    p.lineTo (4.3f, -4.3f);
    p.quadraticTo (4.0f, -5.7f, 2.7f, -5.7f);
    p.lineTo (-2.7f, -5.7f);
    p.quadraticTo (-4.0f, -5.7f, -4.3f, -4.3f);
    p.lineTo (-6.3f, 3.8f);
    p.quadraticTo (-6.7f, 5.4f, -6.0f, 5.4f);
    p.closeSubPath();
    return p;
}

void fillAndStroke (juce::Graphics& g, const juce::Path& path, float strokeWidth, juce::Colour colour)
{
    g.setColour (colour);
    g.fillPath (path);
    g.strokePath (path, juce::PathStrokeType (strokeWidth));
}

void drawGripShadows (juce::Graphics& g, const juce::Path& body)
{
    // A soft drop shadow down and to the right, built from a wide faint stroke, a narrower darker
    // stroke and a fill. A tighter contact shadow close to the body follows.
    const auto drop = juce::AffineTransform::translation (1.1f, 1.8f);
    juce::Path shadow (body);
    shadow.applyTransform (drop);
    fillAndStroke (g, shadow, 2.8f, juce::Colours::black.withAlpha (0.055f));
    fillAndStroke (g, shadow, 1.3f, juce::Colours::black.withAlpha (0.11f));
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillPath (shadow);

    juce::Path contact (body);
    contact.applyTransform (juce::AffineTransform::translation (0.3f, 0.45f));
    fillAndStroke (g, contact, 0.5f, juce::Colours::black.withAlpha (0.2f));
}

void drawGripFace (juce::Graphics& g, const juce::Path& body, const juce::Image& cap)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (body);
    const auto b = body.getBounds();

    // Only the middle third of the cap texture in each direction is used, stretched over the body.
    const int thirdW = cap.getWidth() / 3, thirdH = cap.getHeight() / 3;
    // The image starts a pixel before and extends past the truncated integer bounds, so truncation
    // cannot leave an uncovered edge inside the clip.
    g.drawImage (cap, (int) b.getX() - 1, (int) b.getY() - 1, (int) b.getWidth() + 3, (int) b.getHeight() + 3,
                 thirdW, thirdH, thirdW, thirdH);

    // Diagonal shading, lighter at the top left and darker at the bottom right, plus two offset
    // strokes (a light one down-right and a dark one up-left) that give the clipped face a
    // bevelled rim.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.055f), b.getX(), b.getY(),
                                             juce::Colours::black.withAlpha (0.17f), b.getRight(), b.getBottom(), false));
    g.fillPath (body);

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (body, juce::PathStrokeType (1.1f), juce::AffineTransform::translation (0.45f, 0.65f));
    g.setColour (juce::Colours::black.withAlpha (0.48f));
    g.strokePath (body, juce::PathStrokeType (1.25f), juce::AffineTransform::translation (-0.5f, -0.6f));
}
} // namespace

void drawLockHandleGrip (juce::Graphics& g, const juce::Image& capTexture, float angle, bool lit)
{
    const juce::Graphics::ScopedSaveState state (g);
    // The grip's origin sits at radius 50, just outside the 45.2 track, and is rotated with the
    // angle so it always lies across the track.
    const auto tip = pointAt (angle, 50.0f);
    const auto place = juce::AffineTransform::rotation (angle).translated (tip);

    juce::Path body = gripOutline();
    body.applyTransform (place);

    drawGripShadows (g, body);
    g.setColour (juce::Colour (0xff252829));
    g.fillPath (body);
    drawGripFace (g, body, capTexture);
    g.setColour (juce::Colour (0xff111415));
    g.strokePath (body, juce::PathStrokeType (0.4f));

    // Three grooves, each longer toward the wide end as the wedge widens: half-lengths 2.1, 2.42
    // and 2.74 at local heights -2.3, -0.3 and 1.7.
    for (int k = 0; k < 3; ++k)
    {
        const float halfLength = 2.1f + 0.32f * (float) k;
        const float height = 2.0f * (float) k - 2.3f;
        juce::Path groove;
        groove.startNewSubPath (-halfLength, height);
        groove.quadraticTo (0.0f, height - 0.23f, halfLength, height);
        groove.applyTransform (place);
        g.setColour (juce::Colours::white.withAlpha (0.095f));
        // The groove is already placed, so this 0.42 shift is in screen space: the light lip
        // always falls below the dark groove, whatever the grip's angle.
        g.strokePath (groove, juce::PathStrokeType (0.48f), juce::AffineTransform::translation (0.0f, 0.42f));
        g.setColour (juce::Colours::black.withAlpha (0.52f));
        g.strokePath (groove, juce::PathStrokeType (0.62f));
    }

    juce::Path indicator;
    indicator.startNewSubPath (0.0f, 3.1f);
    indicator.lineTo (0.0f, 4.6f);
    indicator.applyTransform (place);
    // The indicator near the wide inner end is much brighter when lit (alpha 0.75 against 0.23).
    g.setColour (juce::Colour (0xffffe4b0).withAlpha (lit ? 0.75f : 0.23f));
    g.strokePath (indicator, juce::PathStrokeType (0.55f));
}

// Members are built in declaration order, so value, dragStartValue and dragging exist before the
// attachment, whose callback writes `value` and can run during sendInitialUpdate below.
KelvaneLockTimeHandle::KelvaneLockTimeHandle (juce::RangedAudioParameter& lockTimeOffset, juce::UndoManager* undo)
    : attachment (lockTimeOffset, [this] (float v) { value = v; repaint(); }, undo),
      capTexture (kelvane::makeVerticalLeverCap())
{
    setComponentID ("lockTimeOffset");
    setTitle ("Locked loop time");
    setWantsKeyboardFocus (locked);
    setTooltip ("Adjusts locked loop time");
    // Pulls the parameter's current value through the callback so the first paint shows it.
    attachment.sendInitialUpdate();
}

KelvaneLockTimeHandle::~KelvaneLockTimeHandle()
{
    // Closes a gesture still open from a drag, so the host does not stay in a gesture after the
    // component is gone.
    endDrag();
}

float KelvaneLockTimeHandle::angleForValue (float percent)
{
    // 1.8° per unit, offset by -45°: value -25 gives -90° (left end), 0 gives -45° (the centre
    // tick) and +25 gives 0° (top end).
    return (percent * 1.8f - 45.0f) * degrees;
}

void KelvaneLockTimeHandle::endDrag()
{
    // Does nothing unless a drag began a gesture, so it can be called freely before any new
    // action.
    if (! dragging)
        return;
    attachment.endGesture();
    dragging = false;
}

void KelvaneLockTimeHandle::setComplete (float newValue)
{
    // The value is clamped before it is sent, so onUserChange sees what the parameter receives.
    // For example, 24.8 plus a 0.5 step becomes 25.
    const float v = juce::jlimit (-limit, limit, newValue);
    attachment.setValueAsCompleteGesture (v);
    if (onUserChange)
        onUserChange (v);
}

void KelvaneLockTimeHandle::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    // Keyboard focus follows the lock, since keyPressed ignores every key while unlocked.
    setWantsKeyboardFocus (locked);
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> KelvaneLockTimeHandle::createAccessibilityHandler()
{
    // Without spokenValue, the raw value is read with two decimals.
    return std::make_unique<kelvane::ControlAccessibility> (*this, juce::AccessibilityRole::slider,
                                                            [this] { return spokenValue ? spokenValue() : juce::String (value, 2); });
}

bool KelvaneLockTimeHandle::hitTest (int x, int y)
{
    if (! locked)
        return false;
    // Uses pointAt's angle convention (atan2 of dx against -dy). A click at (56, 10) gives r = 46
    // and angle 0, which lands on the band's top end.
    const float dx = (float) x - centre.x, dy = (float) y - centre.y;
    const float r = std::sqrt (dx * dx + dy * dy);
    const float a = std::atan2 (dx, -dy);
    // Accepts a ring from radius 42 to 56 around the 45.2 track, in an angle window slightly wider
    // than the track's -90°..0°.
    return r >= 42.0f && r <= 56.0f && a >= -1.7104226f && a <= 0.13962634f;
}

void KelvaneLockTimeHandle::mouseDown (const juce::MouseEvent& e)
{
    if (! locked || ! e.mods.isLeftButtonDown())
        return;
    grabKeyboardFocus();
    // Closes any gesture left open from an earlier press before this press starts a new one.
    endDrag();
    if (e.mods.isAltDown())
    {
        setComplete (0.0f); // Alt-click resets, as on the knobs
        return;
    }
    // Drag values are measured from this start value rather than added up step by step, so
    // rounding cannot accumulate over a long drag.
    dragStartValue = value;
    dragging = true;
    attachment.beginGesture();
}

void KelvaneLockTimeHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // The handle's fine adjustment is a tenth, finer than the knobs' quarter.
    const auto travel = kelvane::handTravel (*this, e, handTravelScale, 0.1f);
    // Horizontal travel adds and vertical travel subtracts, a quarter per unit each: travel (4, 0)
    // gives +1 and (0, 4) gives -1, then the result is clamped to ±25.
    const float v = juce::jlimit (-limit, limit, (travel.x - travel.y) * 0.25f + dragStartValue);
    attachment.setValueAsPartOfGesture (v);
    if (onUserChange)
        onUserChange (v);
}

void KelvaneLockTimeHandle::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void KelvaneLockTimeHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! locked)
        return;
    // The double click's second press has already begun a drag gesture, which is closed so the
    // reset stands as its own complete gesture.
    endDrag();
    setComplete (0.0f);
}

void KelvaneLockTimeHandle::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! locked || wheel.deltaY == 0.0f)
        return;
    // Only the wheel's direction counts, not how far it turned: 0.5 per event, or 0.1 with Shift.
    const float step = e.mods.isShiftDown() ? 0.1f : 0.5f;
    setComplete (value + (wheel.deltaY > 0.0f ? step : -step));
}

bool KelvaneLockTimeHandle::keyPressed (const juce::KeyPress& key)
{
    // Returning false while unlocked or for other keys lets the key pass on to other components.
    if (! locked)
        return false;
    const auto code = key.getKeyCode();
    const float step = key.getModifiers().isShiftDown() ? 0.1f : 0.5f;
    if (code == juce::KeyPress::homeKey)
        setComplete (0.0f);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        setComplete (value + step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        setComplete (value - step);
    else
        return false;
    return true;
}

void KelvaneLockTimeHandle::paint (juce::Graphics& g)
{
    const auto flatStroke = [] (float width) {
        return juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    };
    // The track spans -90° to 0°, drawn as a dark 1.5 base under a thin amber line that is dimmer
    // while unlocked.
    const auto track = trackArc (-90.0f * degrees, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (track, flatStroke (1.5f));
    g.setColour (juce::Colour (0xffd8aa65).withAlpha (locked ? 0.28f : 0.12f));
    g.strokePath (track, flatStroke (0.55f));

    const float angle = angleForValue (value);
    const float middle = -45.0f * degrees;
    // A value within 0.01 of zero draws no glow.
    const bool glowing = locked && std::abs (value) > 0.01f;
    if (glowing)
        kelvane::drawAmberGlowArc (g, trackArc (juce::jmin (angle, middle), juce::jmax (angle, middle)), 0.7f, 0.8f);

    g.setColour (juce::Colour (0xffa99a81).withAlpha (locked ? 0.7f : 0.3f));
    // The centre tick at -45°, just outside the track from radius 46.4 to 48.3.
    g.drawLine ({ pointAt (middle, 46.4f), pointAt (middle, 48.3f) }, 0.6f);

    const auto minus = minusSign(), plus = plusSign();
    engraveSign (g, minusOutline());
    engraveSign (g, plusOutline());
    if (glowing)
        kelvane::drawAmberGlowArc (g, value > 0.0f ? plus : minus, 0.68f, 0.72f);

    // The grip is drawn last so it sits over the track, glow and signs.
    drawLockHandleGrip (g, capTexture, angle, locked);
}
