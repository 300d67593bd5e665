/*
 * Hosts one LV2 plug-in instance straight from its bundle's shared library. The constructor loads
 * the module, instantiates descriptor 0 if its URI matches, and connects every port found by
 * symbol to buffers held in Impl. run feeds an empty atom sequence and zeroed audio each block.
 * saveState and restoreState pass string properties through the state interface using the
 * process-wide URID table. openUi embeds the module's UI in a host X11 window and queues its
 * control writes until takeUiWrites collects them; isLoaded should be true before the other calls,
 * and openUi must succeed before idleUi or sendPortEventToUi.
 */
#include "RawLv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <dlfcn.h>
#include <stdexcept>
#include <utility>

namespace rawlv2
{
namespace
{
// One map for the whole process, so that a state saved by one instance means the
// same to another.
std::vector<std::string>& mappedUris()
{
    static std::vector<std::string> uris;
    return uris;
}

// Gives each distinct URI a fixed id equal to its table position plus one, so 0 is never handed
// out. For example, the first URI mapped gets 1, mapping it again finds it and returns 1, and a
// new third URI is appended and gets 3. The handle is ignored since the table is global.
LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    auto& uris = mappedUris();
    const auto it = std::find (uris.begin(), uris.end(), uri);
    if (it != uris.end())
        return (LV2_URID) (it - uris.begin()) + 1;
    uris.push_back (uri);
    return (LV2_URID) uris.size();
}

LV2_URID map (const char* uri)
{
    return mapUri (nullptr, uri);
}

// Inverse of mapUri: id n is the string stored at index n - 1.
std::string unmap (LV2_URID id)
{
    return mappedUris().at (id - 1);
}

// Size of each atom port buffer, held as 8192 uint64_t words so the sequence header sits on an
// 8-byte boundary.
constexpr size_t atomBufferBytes = 65536;
} // namespace

struct Plugin::Impl
{
    void* module = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    // Port symbol to port index, exactly as the caller supplied it.
    std::map<std::string, uint32_t> ports;
    // Backing float for each control port, keyed by index. std::map never moves its elements, so
    // the pointers given to connect_port stay valid as control() adds entries.
    std::map<uint32_t, float> controls;
    // One buffer of maxBlock floats per audio port.
    std::vector<std::vector<float>> audio;
    std::vector<uint64_t> atomIn = std::vector<uint64_t> (atomBufferBytes / 8), atomOut = atomIn;
    LV2_URID_Map uridMap { nullptr, mapUri };
    // Kept as a member because the maxBlockLength option points at it.
    int32_t maxBlock = 0;
    // The maxBlockLength option followed by the empty entry that ends the array.
    std::vector<LV2_Options_Option> options;
    std::string bundle, uri;

    Display* display = nullptr;
    Window parentWindow = 0;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    // Float writes the UI made through writeFromUi, held until takeUiWrites.
    std::vector<Write> uiWrites;
    // Reached by the state callbacks through the handle pointer, so saveState and restoreState
    // share it.
    std::map<std::string, std::string> stored; // key URI to text

    // Protocol 0 is the plain float control protocol, so only writes of exactly one float are
    // queued; any other UI write is dropped.
    static void writeFromUi (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* data)
    {
        auto& self = *static_cast<Impl*> (controller);
        if (protocol == 0 && size == sizeof (float))
            self.uiWrites.push_back ({ port, *static_cast<const float*> (data) });
    }
};

Plugin::Plugin (const std::string& bundlePath, const std::string& uri, const std::map<std::string, uint32_t>& portIndices,
                double sampleRate, int maxBlock)
    : impl (std::make_unique<Impl>())
{
    auto& m = *impl;
    m.ports = portIndices;
    m.bundle = bundlePath + "/";
    m.uri = uri;
    m.maxBlock = maxBlock;
    // The library name is fixed rather than read from the bundle's description.
    m.module = dlopen ((m.bundle + "libKelvane.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // Each early return leaves handle null, which isLoaded reports.
    if (m.module == nullptr)
        return;
    const auto descriptorOf = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (m.module, "lv2_descriptor"));
    // Only descriptor index 0 is considered; if its URI differs from uri, the plug-in counts as
    // not loaded.
    m.descriptor = descriptorOf != nullptr ? descriptorOf (0) : nullptr;
    if (m.descriptor == nullptr || uri != m.descriptor->URI)
        return;

    // Tells the plug-in its block size as an atom Int whose value points at m.maxBlock.
    m.options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &m.maxBlock },
                  { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    // The feature structs are locals used during instantiate; the data they point to lives in
    // Impl.
    const LV2_Feature mapFeature { LV2_URID__map, &m.uridMap };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, m.options.data() };
    // Announces that block lengths stay within the maxBlockLength option; the feature carries no
    // data.
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &bounded, nullptr };
    m.handle = m.descriptor->instantiate (m.descriptor, sampleRate, m.bundle.c_str(), features);
    if (m.handle == nullptr)
        return;

    // A symbol beginning with audio_ is an audio port; rfind at position 0 is a prefix test.
    const auto isAudio = [] (const std::string& symbol) { return symbol.rfind ("audio_", 0) == 0; };
    // One zeroed buffer of maxBlock frames per audio symbol, so audio_in_1, audio_in_2 and
    // audio_out_1 give three.
    m.audio.resize ((size_t) std::count_if (m.ports.begin(), m.ports.end(), [&] (const auto& p) { return isAudio (p.first); }),
                    std::vector<float> ((size_t) maxBlock));
    // Buffers are handed out in the map's sorted symbol order, not in port index order.
    auto channel = m.audio.begin();
    for (const auto& [symbol, index] : m.ports)
    {
        // in and out are the atom ports; every other symbol is taken as a control and gets a 0.0f
        // slot in controls.
        if (isAudio (symbol))
            m.descriptor->connect_port (m.handle, index, (channel++)->data());
        else if (symbol == "in" || symbol == "out")
            m.descriptor->connect_port (m.handle, index, symbol == "in" ? m.atomIn.data() : m.atomOut.data());
        else
            m.descriptor->connect_port (m.handle, index, &m.controls[index]);
    }
    if (m.descriptor->activate != nullptr)
        m.descriptor->activate (m.handle);
}

// Tears down the UI first, since it was given instance access to the handle, then the window and
// display, then the instance.
Plugin::~Plugin()
{
    auto& m = *impl;
    if (m.ui != nullptr)
        m.uiDescriptor->cleanup (m.ui);
    if (m.display != nullptr)
    {
        XDestroyWindow (m.display, m.parentWindow);
        XCloseDisplay (m.display);
    }
    if (m.handle != nullptr)
    {
        if (m.descriptor->deactivate != nullptr)
            m.descriptor->deactivate (m.handle);
        m.descriptor->cleanup (m.handle);
    }
    // The module stays loaded: its framework's threads and statics outlive the instance.
}

bool Plugin::isLoaded() const
{
    return impl->handle != nullptr;
}

// Throws for an unknown symbol. The returned reference lets tests set inputs before run and read
// outputs after it.
float& Plugin::control (const std::string& symbol)
{
    const auto it = impl->ports.find (symbol);
    if (it == impl->ports.end())
        throw std::invalid_argument ("no port " + symbol);
    return impl->controls[it->second];
}

void Plugin::run (int frames)
{
    auto& m = *impl;
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (m.atomIn.data());
    // An empty sequence whose size is just the body header, so the plug-in sees no events; the
    // body's unit and pad are both 0.
    in->atom = { sizeof (LV2_Atom_Sequence_Body), map (LV2_ATOM__Sequence) };
    in->body = { 0, 0 };
    auto* out = reinterpret_cast<LV2_Atom*> (m.atomOut.data());
    *out = { (uint32_t) (atomBufferBytes - sizeof (LV2_Atom)), 0 };
    // Audio inputs and outputs are zeroed so every block starts from silence.
    for (auto& channel : m.audio)
        std::fill (channel.begin(), channel.end(), 0.0f);
    m.descriptor->run (m.handle, (uint32_t) frames);
}

std::map<std::string, std::string> Plugin::saveState()
{
    auto& m = *impl;
    const auto* state = static_cast<const LV2_State_Interface*> (m.descriptor->extension_data (LV2_STATE__interface));
    m.stored.clear();
    // Accepts only atom String values and refuses others with LV2_STATE_ERR_BAD_TYPE. The size
    // counts the trailing nul, which is dropped: "abc" arrives with size 4 and stores 3
    // characters, and size 0 stores an empty string.
    const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        if (type != map (LV2_ATOM__String))
            return LV2_STATE_ERR_BAD_TYPE;
        static_cast<Impl*> (handle)->stored[unmap (key)] = std::string (static_cast<const char*> (value), size > 0 ? size - 1 : 0);
        return LV2_STATE_SUCCESS;
    };
    // The lambda captures nothing, so it converts to the plain function pointer the interface
    // expects; Impl reaches it as the handle.
    state->save (m.handle, store, &m, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    return m.stored;
}

void Plugin::restoreState (const std::map<std::string, std::string>& saved)
{
    auto& m = *impl;
    const auto* state = static_cast<const LV2_State_Interface*> (m.descriptor->extension_data (LV2_STATE__interface));
    // Kept in Impl so the c_str pointers handed out stay valid for the whole restore call.
    m.stored = saved;
    // Finds a key by mapping each stored URI and comparing ids. It returns the text with its nul,
    // so size is length + 1, or nullptr when the key was not saved.
    const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
    {
        auto& self = *static_cast<Impl*> (handle);
        for (const auto& [uri, text] : self.stored)
            if (map (uri.c_str()) == key)
            {
                *size = text.size() + 1;
                *type = map (LV2_ATOM__String);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return text.c_str();
            }
        return nullptr;
    };
    state->restore (m.handle, retrieve, &m, 0, nullptr);
}

bool Plugin::openUi()
{
    auto& m = *impl;
    m.display = XOpenDisplay (nullptr);
    if (m.display == nullptr)
        return false;
    // A 600 by 600 window on the default root serves as the UI's parent.
    m.parentWindow = XCreateSimpleWindow (m.display, DefaultRootWindow (m.display), 0, 0, 600, 600, 0, 0, 0);
    XMapWindow (m.display, m.parentWindow);
    XFlush (m.display);

    // The UI descriptor comes from the same module as the plug-in, index 0 only.
    const auto descriptorOf = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (m.module, "lv2ui_descriptor"));
    m.uiDescriptor = descriptorOf != nullptr ? descriptorOf (0) : nullptr;
    if (m.uiDescriptor == nullptr)
        return false;

    const LV2_Feature mapFeature { LV2_URID__map, &m.uridMap };
    // Instance access hands the UI the plug-in's handle directly.
    const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, m.handle };
    const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (m.parentWindow) };
    const LV2_Feature* features[] { &mapFeature, &instanceAccess, &parent, nullptr };
    LV2UI_Widget widget = nullptr;
    // &m is the controller, so writeFromUi puts the UI's writes into uiWrites.
    m.ui = m.uiDescriptor->instantiate (m.uiDescriptor, m.uri.c_str(), m.bundle.c_str(), Impl::writeFromUi, &m, &widget, features);
    return m.ui != nullptr;
}

void Plugin::idleUi()
{
    auto& m = *impl;
    // Runs one pass of the UI's idle interface.
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (m.uiDescriptor->extension_data (LV2_UI__idleInterface));
    idle->idle (m.ui);
}

void Plugin::sendPortEventToUi (const std::string& symbol, float value)
{
    // Sends a float with protocol 0, the same form writeFromUi accepts; at throws for an unknown
    // symbol.
    impl->uiDescriptor->port_event (impl->ui, impl->ports.at (symbol), sizeof (float), 0, &value);
}

std::vector<Plugin::Write> Plugin::takeUiWrites()
{
    // Returns the queued writes and leaves the queue empty, so each write is returned once.
    return std::exchange (impl->uiWrites, {});
}
} // namespace rawlv2
