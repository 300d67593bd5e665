// A host written against the raw VST3 interfaces, the way a DAW drives a
// plug-in: the module is opened with dlopen, and the host brings its own host
// application, component handler, parameter queues and streams. Nothing of the
// framework's hosting layer is involved.

#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rawhost
{
using namespace Steinberg;

// The host's objects live exactly as long as the test that made them, so
// their reference counts are never used to free them.
#define RAWHOST_UNCOUNTED                                                                                             \
    uint32 PLUGIN_API addRef() override { return 1; }                                                                \
    uint32 PLUGIN_API release() override { return 1; }

std::u16string utf16 (const std::string& text);
std::string utf8 (const Vst::TChar* text);

class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override;
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    RAWHOST_UNCOUNTED
};

class ComponentHandler : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    RAWHOST_UNCOUNTED

    int32 restartFlags = 0;
};

// A seekable stream of bytes in memory, as hosts hand chunks to plug-ins.
class ByteStream : public IBStream
{
public:
    ByteStream() = default;
    explicit ByteStream (std::string contents) : bytes (std::move (contents)) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell (int64* pos) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    RAWHOST_UNCOUNTED

    std::string bytes;
    int64 position = 0;
};

class ParameterQueue : public Vst::IParamValueQueue
{
public:
    explicit ParameterQueue (Vst::ParamID idIn) : id (idIn) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    RAWHOST_UNCOUNTED

    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class ParameterChanges : public Vst::IParameterChanges
{
public:
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
    RAWHOST_UNCOUNTED

    void set (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset = 0);

    std::vector<std::unique_ptr<ParameterQueue>> queues;
};

// Audio for one process call: stereo main in and out, and a stereo sidechain
// that is only passed when the bus was activated.
struct Block
{
    explicit Block (int numFrames);

    std::vector<float> channels[6]; // main in L/R, sidechain L/R, out L/R
    float* mainIn[2];
    float* sidechain[2];
    float* out[2];
};

// One instance of the built Kelvane.vst3: its component, its audio processor,
// its edit controller and its unit information, connected like a DAW connects
// them.
class Plugin
{
public:
    Plugin();
    ~Plugin();

    bool loaded() const { return component != nullptr && controller != nullptr && processor != nullptr; }

    tresult setup (double sampleRate, int maxBlock, int32 sampleSize = Vst::kSample32);
    void activate (bool withSidechain);

    // Runs one block; the sidechain's channel pointers are passed as given.
    tresult process (Block& block, int numFrames, ParameterChanges* changes = nullptr);
    tresult process (Vst::ProcessData& data);

    Vst::ParamID parameterId (const std::string& title);
    std::string valueText (Vst::ParamID id, Vst::ParamValue normalised);

    std::string state();
    void setState (const std::string& chunk);

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IUnitInfo* units = nullptr;
    HostApplication host;
    ComponentHandler handler;

private:
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    bool sidechainActive = false;
};
} // namespace rawhost
