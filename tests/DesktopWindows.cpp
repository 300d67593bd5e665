#include "DesktopWindows.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace desktopwindows
{
namespace
{
    // Interned through a connection that stays open, so the server does not
    // reset and forget them. Runs during static initialisation, before the
    // framework opens its own connection and looks the atoms up.
    ::Display* connectWithWindowManagerAtoms()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return nullptr;

        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                  "_NET_WM_ALLOWED_ACTIONS" })
            XInternAtom (display, name, False);
        XSync (display, False);
        return display;
    }

    ::Display* const connection = connectWithWindowManagerAtoms();
} // namespace

bool available()
{
    return connection != nullptr;
}
} // namespace desktopwindows
