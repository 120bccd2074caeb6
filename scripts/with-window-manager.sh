#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, 1280 x 1024) under the openbox window manager, as on a
# desktop where windows get frames and title bars. Needs no display of its own; the server and the
# window manager end with the command, and the command is stopped after BARVIK_X11_TIMEOUT seconds
# (default 300), so that nothing can hang.
#   bash scripts/with-window-manager.sh build/tests/app/MainWindowTest windowsReopenWhereTheyWereLeft
set -euo pipefail

seconds=${BARVIK_X11_TIMEOUT:-300}
source "$(dirname "$0")/private-server.sh"

# Xvfb picks a free display number and writes it to descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_until Xvfb "$work/xvfb.log" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# The window manager is ready once it has announced itself on the root window.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until openbox "$work/openbox.log" wm_ready

status=0
QT_QPA_PLATFORM=xcb timeout --kill-after=10 "$seconds" "$@" || status=$?
exit "$status"
