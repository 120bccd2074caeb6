#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, 1280 x 1024) under the openbox window manager, as on a
# desktop where windows get frames and title bars. Needs no display of its own; the server and the
# window manager end with the command, and the command is stopped after BARVIK_X11_TIMEOUT seconds
# (default 300), so that nothing can hang.
#   bash scripts/with-window-manager.sh build/tests/app/MainWindowTest windowsReopenWhereTheyWereLeft
set -euo pipefail

seconds=${BARVIK_X11_TIMEOUT:-300}
work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# Xvfb picks a free display number and writes it to descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

status=0
QT_QPA_PLATFORM=xcb timeout --kill-after=10 "$seconds" "$@" || status=$?
exit "$status"
