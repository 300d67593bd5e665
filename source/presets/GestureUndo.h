#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace kelvane
{
// Records every change gesture on the processor's parameters as an undo step,
// and nothing else: a host's automation begins no gesture on our parameters,
// so it never enters the undo history. A gesture is written when it ends, so
// an undo pressed right after a change undoes that change. A gesture begins a
// step of its own unless a named step is waiting for it ("Enter value"), or a
// batch (a preset load) gathers several gestures into the step it began.
class GestureUndo : private juce::AudioProcessorParameter::Listener
{
public:
    GestureUndo (juce::AudioProcessor& processor, juce::UndoManager& undoManager);
    ~GestureUndo() override;

    // While one exists, every gesture joins the step that was current when it began.
    class Batch
    {
    public:
        explicit Batch (GestureUndo& owner);
        ~Batch();

    private:
        GestureUndo& owner;
    };

    // A state restored from the host starts a history of its own.
    void clearHistory() { undoManager.clearUndoHistory(); }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;

    struct OpenGesture
    {
        int depth = 0;
        float before = 0.0f;
    };

    juce::AudioProcessor& processor;
    juce::UndoManager& undoManager;
    std::map<int, OpenGesture> open;
    int batches = 0;
};
} // namespace kelvane
