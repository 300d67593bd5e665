#include "EditorSnapshot.h"

#include "DemoSession.h"
#include "editor/DelayEditor.h"
#include "processor/ParameterLayout.h"

namespace snapshot
{
namespace
{
    // What the editor's timer would have seen over a third of a second of playing.
    void tickWhilePlaying (demo::Session& session, KelvaneContent& content)
    {
        for (int tick = 0; tick < 10; ++tick)
        {
            session.play (1.0 / 30.0);
            content.timerCallback();
        }
    }
} // namespace

juce::Image renderEditor (const Request& request, juce::String& error)
{
    demo::Session session;
    if (request.preset.has_value() && ! session.processor.loadPresetFile (*request.preset))
    {
        error = "the preset " + request.preset->getFullPathName() + " does not load";
        return {};
    }
    for (const auto& [id, value] : request.settings)
    {
        if (session.processor.presetState.getParameter (id) == nullptr)
        {
            error = "no parameter called " + id;
            return {};
        }
        session.set (id.toRawUTF8(), value);
    }

    session.play (2.2);
    if (request.lock)
    {
        session.set (kelvane::ids::lock, 1.0f);
        session.play (0.9);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (session.processor.createEditor());
    editor->setSize (request.width, request.height);
    tickWhilePlaying (session, dynamic_cast<DelayEditor&> (*editor).getContent());
    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}
} // namespace snapshot
