#pragma once

#include "controls/FadingToggleButton.h"

#include <functional>

namespace kelvane
{
// A lamp button: a lamp over its caption in a 69 x 41 design, scaled to the
// button's width. Only the lamp and the caption strip take clicks.
class LedToggle : public FadingToggleButton
{
public:
    using LampPainter = std::function<void (juce::Graphics&, juce::Point<float> centre, float level)>;

    explicit LedToggle (const juce::String& caption);

    // Shows the toggle state at once, without a fade, and names the button in its tooltip.
    void showCurrentState();

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    static constexpr float designWidth = 69.0f;

    juce::Font font;
    LampPainter ledRenderer;
};

// The amber lamp all lamp buttons show.
LedToggle::LampPainter amberLedRenderer();

// Centres the "JITTER" lamp button in whatever width it is given.
class KelvaneJitterToggle : public juce::Component
{
public:
    KelvaneJitterToggle();
    void resized() override;

    LedToggle button { "JITTER" };
};
} // namespace kelvane
