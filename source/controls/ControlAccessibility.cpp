/*
 * A screen-reader handler for panel controls. It takes the component's title and the given role,
 * exposes no actions, and exposes a read-only value whose text comes from the callback each time
 * it is asked.
 */
#include "controls/ControlAccessibility.h"

namespace kelvane
{
namespace
{
    // Read-only, so setValueAsString ignores whatever a screen reader tries to set.
    class SpokenValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit SpokenValue (std::function<juce::String()> textIn) : text (std::move (textIn)) {}

        bool isReadOnly() const override { return true; }
        // The callback runs on every query, so the spoken value is always current; it must not be
        // empty.
        juce::String getCurrentValueAsString() const override { return text(); }
        void setValueAsString (const juce::String&) override {}

    private:
        std::function<juce::String()> text;
    };
} // namespace

// The empty braces give the handler no actions.
ControlAccessibility::ControlAccessibility (juce::Component& control, juce::AccessibilityRole controlRole,
                                            std::function<juce::String()> valueText)
    : juce::AccessibilityHandler (control, controlRole, {}, Interfaces { std::make_unique<SpokenValue> (std::move (valueText)) })
{
}
} // namespace kelvane
