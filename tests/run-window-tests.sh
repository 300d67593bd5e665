#!/bin/sh
# Runs the tests that open real windows (dialogs, the hosted editor) on a
# virtual X server. Without a window manager the server lacks the atoms the
# framework only looks up, never creates, and the first window would fail
# with BadAtom; they are created here before the tests start.
# usage: run-window-tests.sh TEST-BINARY [ARGS...]
set -e
if [ -z "$KELVANE_INSIDE_DISPLAY" ]; then
    KELVANE_INSIDE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$@"
fi
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO \
            _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR \
            _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_MAXIMIZED_VERT \
            _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_RESIZE _NET_WM_ACTION_FULLSCREEN _NET_WM_ACTION_MINIMIZE \
            _NET_WM_ACTION_CLOSE _NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS; do
    xprop -root -f "$atom" 32a -set "$atom" "$atom"
done
KELVANE_WINDOW_TESTS=1 exec "$@"
