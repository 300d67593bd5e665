#include "presets/GestureUndo.h"

namespace kelvane
{
namespace
{
    // One parameter moved from one normalised value to another.
    class ParameterChange : public juce::UndoableAction
    {
    public:
        ParameterChange (juce::AudioProcessorParameter& p, float fromValue, float toValue)
            : parameter (p), from (fromValue), to (toValue)
        {
        }

        bool perform() override { return send (to); }
        bool undo() override { return send (from); }
        int getSizeInUnits() override { return (int) sizeof (*this); }

        // Changes to one parameter within one step make one change.
        juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
        {
            if (auto* change = dynamic_cast<ParameterChange*> (next); change != nullptr && &change->parameter == &parameter)
                return new ParameterChange (parameter, from, change->to);
            return nullptr;
        }

    private:
        bool send (float value)
        {
            if (parameter.getValue() != value)
                parameter.setValueNotifyingHost (value);
            return true;
        }

        juce::AudioProcessorParameter& parameter;
        const float from, to;
    };
} // namespace

GestureUndo::GestureUndo (juce::AudioProcessor& processorIn, juce::UndoManager& undo)
    : processor (processorIn), undoManager (undo)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

GestureUndo::~GestureUndo()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

GestureUndo::Batch::Batch (GestureUndo& ownerIn) : owner (ownerIn)
{
    ++owner.batches;
}

GestureUndo::Batch::~Batch()
{
    --owner.batches;
}

// Gestures come from the editor and from preset operations, on the message thread.
void GestureUndo::parameterGestureChanged (int index, bool starting)
{
    if (undoManager.isPerformingUndoRedo())
        return;
    auto* parameter = processor.getParameters()[index];
    auto& gesture = open[index];
    if (starting)
    {
        if (gesture.depth++ > 0)
            return;
        gesture.before = parameter->getValue();
        // A waiting step (new, perhaps named) has no actions yet and is kept.
        if (batches == 0 && undoManager.getNumActionsInCurrentTransaction() > 0)
            undoManager.beginNewTransaction();
        return;
    }
    if (gesture.depth == 0 || --gesture.depth > 0)
        return;
    if (const float after = parameter->getValue(); after != gesture.before)
        undoManager.perform (new ParameterChange (*parameter, gesture.before, after));
}
} // namespace kelvane
