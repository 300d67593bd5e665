#pragma once

// Real windows in tests. An X server without a window manager (xvfb-run in
// CI) lacks the window-manager atoms the framework looks up when it creates
// a window, and the X error that follows ends the process; this helper
// creates them before the framework first talks to the server.
struct _XDisplay;

namespace desktopwindows
{
// Whether there is a display to open windows on.
bool available();

// The test's own connection to that display, open for the whole run; null without a display.
::_XDisplay* connection();
} // namespace desktopwindows
