/*
 * Counts screen redraws on a worker thread that the constructor starts and the destructor stops
 * and joins. The thread opens its own X connection, asks for damage reports on the root window,
 * and increments an atomic counter on each notify, which other threads read through count(). If
 * there is no display or no damage extension, the thread simply returns and the count stays at
 * zero.
 */
#include "ScreenUpdates.h"

#include "ThreadTimes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <stdexcept>

namespace hostload
{
ScreenUpdates::ScreenUpdates()
    : worker ([this] { run(); })
{
}

ScreenUpdates::~ScreenUpdates()
{
    stopping = true;
    worker.join();
}

void ScreenUpdates::run()
{
    tid = currentThreadId();
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    int eventBase = 0, errorBase = 0;
    if (! XDamageQueryExtension (display, &eventBase, &errorBase))
    {
        XCloseDisplay (display);
        return;
    }

    const auto damage = XDamageCreate (display, DefaultRootWindow (display), XDamageReportNonEmpty);
    XFlush (display);

    pollfd connection { ConnectionNumber (display), POLLIN, 0 };
    while (! stopping)
    {
        // The 100 ms poll timeout bounds how long the destructor's join waits after stopping is
        // set.
        if (XPending (display) == 0 && poll (&connection, 1, 100) <= 0)
            continue;
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == eventBase + XDamageNotify)
            {
                ++updates;
                // Subtracting the whole damage empties the region, so the next drawing raises a
                // fresh notify instead of being merged into one already counted.
                XDamageSubtract (display, damage, None, None);
            }
        }
    }

    XDamageDestroy (display, damage);
    XCloseDisplay (display);
}
} // namespace hostload
