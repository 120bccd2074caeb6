#!/usr/bin/env bash
# Runs a command as a client of a private headless Wayland compositor (weston), as in a Wayland
# desktop session without X11. Needs no display of its own; the compositor ends with the command, and
# the command is stopped after BARVIK_WAYLAND_TIMEOUT seconds (default 300), so that nothing can hang.
#   bash scripts/with-wayland-compositor.sh build/tests/app/MainWindowTest positionsStayWhereWindowsCannotBePlaced
set -euo pipefail

seconds=${BARVIK_WAYLAND_TIMEOUT:-300}
source "$(dirname "$0")/private-server.sh"

export XDG_RUNTIME_DIR="$work"
weston --backend=headless-backend.so --socket=barvik-test --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
wait_until weston "$work/weston.log" test -S "$work/barvik-test"
export WAYLAND_DISPLAY=barvik-test
unset DISPLAY

status=0
QT_QPA_PLATFORM=wayland timeout --kill-after=10 "$seconds" "$@" || status=$?
exit "$status"
