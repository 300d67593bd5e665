#include "DesktopWindows.h"

#include "WindowManagerAtoms.h"

namespace desktopwindows
{
namespace
{
    // Runs during static initialisation, before the framework opens its own
    // connection and looks the atoms up; the connection stays open.
    ::Display* connectWithWindowManagerAtoms()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display != nullptr)
            internWindowManagerAtoms (display);
        return display;
    }

    ::Display* const openConnection = connectWithWindowManagerAtoms();
} // namespace

bool available()
{
    return openConnection != nullptr;
}

::Display* connection()
{
    return openConnection;
}
} // namespace desktopwindows
