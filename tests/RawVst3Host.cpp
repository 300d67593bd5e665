/*
 * Drives the plug-in's VST3 module through its bare interfaces. The module is loaded once per
 * process, and its factory creates the audio-effect component and its edit controller; Plugin
 * initializes both with the host objects and connects them to each other. The small host classes
 * answer queryInterface only for FUnknown and their own interface, and ByteStream carries state
 * chunks in memory in both directions. A test calls setup, then activate, then process with a
 * Block and optional ParameterChanges; the destructor undoes activation, connections and
 * initialization in reverse.
 */
#include "RawVst3Host.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace rawhost
{
namespace
{
    // Shared queryInterface body: answers for FUnknown and the one implemented interface by
    // setting obj to self, otherwise nulls obj and returns kNoInterface. No addRef is made since
    // these objects are uncounted.
    template <typename Interface>
    tresult answer (const TUID iid, void** obj, Interface* self)
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Interface::iid))
        {
            *obj = self;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Returns nullptr for a null object or an unsupported interface. A successful query adds a
    // reference, which the Plugin destructor releases.
    template <typename Interface>
    Interface* queried (FUnknown* object)
    {
        void* result = nullptr;
        if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    // String128 holds 128 UTF-16 units, so at most 127 are copied to leave room for the nul; a
    // 200-unit text is cut to 127.
    void copyTo (Vst::String128 destination, const std::string& text)
    {
        const auto wide = utf16 (text);
        const auto n = std::min<size_t> (wide.size(), 127);
        std::copy_n (wide.data(), n, destination);
        destination[n] = 0;
    }

    // The module stays loaded for the whole test run, like a DAW keeps a
    // scanned module open; its entry point runs once.
    IPluginFactory* factory()
    {
        // Initialized once by the static lambda. A failure is cached too, so later calls return
        // nullptr without retrying.
        static IPluginFactory* const loaded = []() -> IPluginFactory*
        {
            // The bundle path comes from a build definition; the binary sits in the Linux x86_64
            // folder inside it.
            const auto path = juce::File (KELVANE_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Kelvane.so");
            void* module = dlopen (path.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr)
                return nullptr;

            using Entry = bool (*) (void*);
            using GetFactory = IPluginFactory* (*) ();
            auto entry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
            auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
            // ModuleEntry must succeed before the factory is fetched.
            if (entry == nullptr || getFactory == nullptr || ! entry (module))
                return nullptr;
            return getFactory();
        }();
        return loaded;
    }

    // Asks the factory for the class through the requested interface; nullptr on any failure.
    template <typename Interface>
    Interface* create (const TUID classId)
    {
        void* result = nullptr;
        auto* f = factory();
        if (f == nullptr || f->createInstance (classId, Interface::iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    // Takes the first class whose category is the audio-effect category and copies its id into
    // classId. Returns false when there is no factory or no such class.
    bool audioModuleClass (TUID classId)
    {
        auto* f = factory();
        if (f == nullptr)
            return false;
        for (int32 i = 0; i < f->countClasses(); ++i)
        {
            PClassInfo info {};
            if (f->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (classId, info.cid, sizeof (TUID));
                return true;
            }
        }
        return false;
    }
} // namespace

// JUCE re-encodes the UTF-8 text as UTF-16, which is copied unit by unit up to the terminator, so
// surrogate pairs pass through as two units.
std::u16string utf16 (const std::string& text)
{
    const auto s = juce::String::fromUTF8 (text.c_str());
    std::u16string result;
    for (auto p = s.toUTF16(); ! p.isEmpty(); ++p)
        result += (char16_t) *p.getAddress();
    return result;
}

// Reads a nul-terminated UTF-16 string; TChar and JUCE's UTF-16 unit have the same width, so the
// pointer is reinterpreted.
std::string utf8 (const Vst::TChar* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)))
        .toStdString();
}

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    copyTo (name, "Raw test host");
    return kResultOk;
}

// Refuses every request and nulls obj, so a plug-in asking the host for objects such as messages
// gets kNotImplemented.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID iid, void** obj)
{
    return answer<Vst::IHostApplication> (iid, obj, this);
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
{
    // Flags accumulate across calls so a test can inspect every restart requested; nothing here
    // clears them.
    restartFlags |= flags;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface (const TUID iid, void** obj)
{
    return answer<Vst::IComponentHandler> (iid, obj, this);
}

//==============================================================================
tresult PLUGIN_API ByteStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // Bytes left after position, clamped at 0 when a seek went past the end.
    const auto available = std::max<int64> (0, (int64) bytes.size() - position);
    // A negative request reads nothing. With 10 bytes, position 8 and numBytes 5, n is 2.
    const auto n = (int32) std::min<int64> (std::max (numBytes, 0), available);
    std::memcpy (buffer, bytes.data() + position, (size_t) n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = n;
    // A short read still returns kResultOk; numBytesRead tells the reader how much came.
    return kResultOk;
}

tresult PLUGIN_API ByteStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    // Writing past the end grows the string, and resize fills any gap left by a seek beyond the
    // end with zero bytes.
    const auto end = (size_t) position + (size_t) numBytes;
    if (bytes.size() < end)
        bytes.resize (end);
    std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
    position = (int64) end;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API ByteStream::seek (int64 pos, int32 mode, int64* result)
{
    // Cur counts from position and End from the size; Set, and any other mode, counts from 0. For
    // example, seek(-4, End) on 10 bytes lands at 6.
    const int64 base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (int64) bytes.size() : 0;
    // Positions before the start are refused and leave position unchanged; positions past the end
    // are allowed.
    if (base + pos < 0)
        return kInvalidArgument;
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API ByteStream::tell (int64* pos)
{
    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API ByteStream::queryInterface (const TUID iid, void** obj)
{
    return answer<IBStream> (iid, obj, this);
}

//==============================================================================
tresult PLUGIN_API ParameterQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    std::tie (sampleOffset, value) = points[(size_t) index];
    return kResultOk;
}

tresult PLUGIN_API ParameterQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // Points are appended in call order without sorting; the new point's index is the count before
    // it.
    index = getPointCount();
    points.emplace_back (sampleOffset, value);
    return kResultOk;
}

tresult PLUGIN_API ParameterQueue::queryInterface (const TUID iid, void** obj)
{
    return answer<Vst::IParamValueQueue> (iid, obj, this);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    // An out-of-range index yields nullptr.
    return index >= 0 && index < getParameterCount() ? queues[(size_t) index].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // Reuses the queue already holding id, so each parameter has at most one queue. For a new id
    // the loop leaves index at the old count, which is the new queue's position.
    for (index = 0; index < getParameterCount(); ++index)
        if (queues[(size_t) index]->id == id)
            return queues[(size_t) index].get();
    queues.push_back (std::make_unique<ParameterQueue> (id));
    return queues.back().get();
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** obj)
{
    return answer<Vst::IParameterChanges> (iid, obj, this);
}

void ParameterChanges::set (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset)
{
    int32 index = 0;
    // index first receives the queue's position, then the point's; only the queue pointer is used.
    addParameterData (id, index)->addPoint (sampleOffset, value, index);
}

//==============================================================================
Block::Block (int numFrames)
{
    // Every channel gets numFrames zeroed samples; the pointer arrays then address channels 0-1,
    // 2-3 and 4-5, in the order listed beside channels.
    for (auto& c : channels)
        c.assign ((size_t) numFrames, 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        mainIn[c] = channels[c].data();
        sidechain[c] = channels[2 + c].data();
        out[c] = channels[4 + c].data();
    }
}

//==============================================================================
Plugin::Plugin()
{
    TUID classId {};
    // Each failure returns early with the later pointers left null, which loaded() reports.
    if (! audioModuleClass (classId))
        return;
    component = create<Vst::IComponent> (classId);
    // The component is initialized with the host application before it is asked for its
    // controller's class id.
    if (component == nullptr || component->initialize (&host) != kResultOk)
        return;

    TUID controllerId {};
    if (component->getControllerClassId (controllerId) != kResultOk)
        return;
    controller = create<Vst::IEditController> (controllerId);
    if (controller == nullptr || controller->initialize (&host) != kResultOk)
        return;

    // Connection points are optional; only when both sides have one are they connected both ways,
    // so component and controller can message each other.
    componentConnection = queried<Vst::IConnectionPoint> (component);
    controllerConnection = queried<Vst::IConnectionPoint> (controller);
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->connect (controllerConnection);
        controllerConnection->connect (componentConnection);
    }
    // Edits and restart requests from the controller arrive in handler.
    controller->setComponentHandler (&handler);
    // The processor is the component seen through IAudioProcessor; units is optional and may stay
    // null.
    processor = queried<Vst::IAudioProcessor> (component);
    units = queried<Vst::IUnitInfo> (controller);
}

Plugin::~Plugin()
{
    // processor is non-null only when component is. Processing stops before deactivation, then the
    // reference taken by queried is released.
    if (processor != nullptr)
    {
        processor->setProcessing (false);
        component->setActive (false);
        processor->release();
    }
    // Disconnects while both objects are still initialized.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }
    for (auto* connection : { componentConnection, controllerConnection })
        if (connection != nullptr)
            connection->release();
    if (units != nullptr)
        units->release();
    if (controller != nullptr)
    {
        // Unsets the handler given in the constructor before terminate.
        controller->setComponentHandler (nullptr);
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        // The component is terminated last, after the controller it was connected to.
        component->terminate();
        component->release();
    }
}

tresult Plugin::setup (double sampleRate, int maxBlock, int32 sampleSize)
{
    // Realtime processing at the given sample size; the returned result shows whether the plug-in
    // accepted it.
    Vst::ProcessSetup processSetup { Vst::kRealtime, sampleSize, maxBlock, sampleRate };
    return processor->setupProcessing (processSetup);
}

void Plugin::activate (bool withSidechain)
{
    sidechainActive = withSidechain;
    // Main in and out are always on. The sidechain input, bus 1, follows withSidechain, which
    // process also reads to decide how many inputs to pass. Buses are set before setActive.
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kInput, 1, withSidechain);
    component->setActive (true);
    processor->setProcessing (true);
}

tresult Plugin::process (Block& block, int numFrames, ParameterChanges* changes)
{
    // Both input buses are filled in, but numInputs below decides whether the plug-in sees the
    // sidechain.
    Vst::AudioBusBuffers inputs[2] {};
    Vst::AudioBusBuffers output {};
    inputs[0].numChannels = 2;
    inputs[0].channelBuffers32 = block.mainIn;
    inputs[1].numChannels = 2;
    inputs[1].channelBuffers32 = block.sidechain;
    output.numChannels = 2;
    output.channelBuffers32 = block.out;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numFrames;
    data.numInputs = sidechainActive ? 2 : 1;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = &output;
    // A null changes means no parameter changes this block.
    data.inputParameterChanges = changes;
    return process (data);
}

tresult Plugin::process (Vst::ProcessData& data)
{
    return processor->process (data);
}

Vst::ParamID Plugin::parameterId (const std::string& title)
{
    // Linear search by display title decoded to UTF-8; kNoParamId when no title matches.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && utf8 (info.title) == title)
            return info.id;
    }
    return Vst::kNoParamId;
}

std::string Plugin::valueText (Vst::ParamID id, Vst::ParamValue normalised)
{
    Vst::String128 text {};
    // The result code is ignored; on failure text stays zero-filled and an empty string comes
    // back.
    controller->getParamStringByValue (id, normalised, text);
    return utf8 (text);
}

std::string Plugin::state()
{
    ByteStream stream;
    // The component writes its chunk into a fresh stream whose bytes are returned as they are.
    component->getState (&stream);
    return stream.bytes;
}

void Plugin::setState (const std::string& chunk)
{
    // Each receiver gets its own stream starting at position 0. A shared one would be left at the
    // end by the component's read, and the controller learns the component's chunk through
    // setComponentState.
    ByteStream forComponent (chunk);
    component->setState (&forComponent);
    ByteStream forController (chunk);
    controller->setComponentState (&forController);
}
} // namespace rawhost
