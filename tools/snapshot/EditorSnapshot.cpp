#include "EditorSnapshot.h"

#include "presets/ParsedNumber.h"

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
// A number in range for continuous parameters, a choice name (or its index)
// for choices, on/off (or 1/0) for switches.
std::optional<float> valueInOwnUnits (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].equalsIgnoreCase (text) || text == juce::String (i))
                return (float) i;
        return {};
    }

    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (text.equalsIgnoreCase ("on") || text == "1")
            return 1.0f;
        if (text.equalsIgnoreCase ("off") || text == "0")
            return 0.0f;
        return {};
    }

    // Compared as the float the parameter stores: 0.95 typed is the 0.95f at the end of a range.
    const auto parsed = kelvane::parseNumberWithSuffix (text);
    const auto& range = parameter.getNormalisableRange();
    const auto value = (float) parsed.value;
    if (! parsed.valid || parsed.suffix.isNotEmpty() || value < range.start || value > range.end)
        return {};
    return value;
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
    for (const auto& [id, text] : request.settings)
    {
        auto* parameter = session.processor.presetState.getParameter (id);
        if (parameter == nullptr)
        {
            error = "no parameter called " + id;
            return {};
        }
        const auto value = valueInOwnUnits (*parameter, text);
        if (! value.has_value())
        {
            error = "'" + text + "' is not a value of " + id;
            return {};
        }
        session.set (id.toRawUTF8(), *value);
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
