#!/bin/sh
# Runs a test program on a private X server with a real window manager (openbox), for the
# few window tests that depend on stacking, focus and real pointer clicks. The program is
# started only once the window manager has announced itself on the root window; it finds the
# window manager's process id in DORVA_WM_PID.
set -eu
exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ]; then echo "openbox did not start" >&2; kill "$wm"; exit 1; fi
        sleep 0.05
    done
    rc=0
    DORVA_WM_PID=$wm QT_QPA_PLATFORM=xcb "$@" || rc=$?
    kill "$wm" 2>/dev/null || true
    exit "$rc"
' sh "$@"
