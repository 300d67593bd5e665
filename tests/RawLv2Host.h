// A host written against the raw LV2 interfaces, the way an LV2 host drives a
// plug-in: the bundle's module is opened with dlopen, and the host brings its own
// URID map, options, port buffers, state store and UI write function. Nothing of
// the framework's hosting layer is involved. Ports are found by symbol in the map
// the caller reads from the bundle's description.

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rawlv2
{
class Plugin
{
public:
    Plugin (const std::string& bundlePath, const std::string& uri, const std::map<std::string, uint32_t>& portIndices,
            double sampleRate, int maxBlock);
    ~Plugin();

    bool isLoaded() const;

    // The value the host gives an input control port, or the one the plug-in wrote to an output.
    float& control (const std::string& symbol);

    // One block of silence through every audio port.
    void run (int frames);

    // The plug-in's state as its state interface stores it: key URI to text.
    std::map<std::string, std::string> saveState();
    void restoreState (const std::map<std::string, std::string>& state);

    // The editor, as an X11 UI in a window of the host's own; false without a display.
    struct Write
    {
        uint32_t port;
        float value;
    };
    bool openUi();
    void idleUi();
    void sendPortEventToUi (const std::string& symbol, float value);
    std::vector<Write> takeUiWrites();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace rawlv2
