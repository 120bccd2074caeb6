#!/usr/bin/env bash
# Runs a command as a client of a private headless Wayland compositor (weston), as in a Wayland
# desktop session without X11. Needs no display of its own; the compositor ends with the command, and
# the command is stopped after BARVIK_WAYLAND_TIMEOUT seconds (default 300), so that nothing can hang.
#   bash scripts/with-wayland-compositor.sh build/tests/app/MainWindowTest positionsStayWhereWindowsCannotBePlaced
set -euo pipefail

seconds=${BARVIK_WAYLAND_TIMEOUT:-300}
work=$(mktemp -d)
chmod 700 "$work"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

export XDG_RUNTIME_DIR="$work"
weston --backend=headless-backend.so --socket=barvik-test --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$work/barvik-test" ] && break
  sleep 0.1
done
if [ ! -S "$work/barvik-test" ]; then
  echo "weston did not start:" >&2
  cat "$work/weston.log" >&2
  exit 1
fi
export WAYLAND_DISPLAY=barvik-test
unset DISPLAY

status=0
QT_QPA_PLATFORM=wayland timeout --kill-after=10 "$seconds" "$@" || status=$?
exit "$status"
