#!/usr/bin/env bash
# Installs what is missing, builds Barvik and runs its main job once, as cron would:
# "barvik automatisch" in a fresh program directory (build/demo). Then shows the Linear file and the
# download info log of the run.
#
# Without a real scanner two emulated ones stand in, with a few scans of two persons. With
# BARVIK_DEVICE=/dev/ttyUSB0 (or any serial device) COM31 is that device instead; its scanner's
# device ID is then reported as not mapped to a person, which tells you the ID to map. The demo
# ticks high port numbers only: should a device ever be missed, the default of COM1 would be
# /dev/ttyS0, often the machine's console.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DBARVIK_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target barvik cs1504-emulator

run=$PWD/build/demo
rm -rf "$run"
mkdir -p "$run"
cp build/src/app/barvik "$run/"

emulators=()
trap '[ ${#emulators[@]} -eq 0 ] || kill "${emulators[@]}" 2>/dev/null' EXIT
start_emulator() { # link, device ID, scans...
  local link=$1 id=$2
  shift 2
  local scans=()
  for scan in "$@"; do scans+=(--scan "$scan"); done
  build/tools/cs1504-emulator --id "$id" "${scans[@]}" --link "$link" >"$link.log" &
  emulators+=($!)
  for _ in $(seq 50); do [ -e "$link" ] && return; sleep 0.1; done
  echo "Der Emulator ist nicht gestartet." >&2
  exit 1
}

today=$(date +%d.%m.%Y)
if [ -n "${BARVIK_DEVICE:-}" ]; then
  ports=$'Com31=True\r\n'
  devices="Com31=$BARVIK_DEVICE"$'\r\n'
else
  start_emulator "$run/scanner1" 1A2003F100B "31234@$today 07:58:10" "217@$today 07:58:30" "9001@$today 12:01:00"
  start_emulator "$run/scanner2" B0B "2777777@$today 12:30:00" "2888888@$today 16:45:00"
  ports=$'Com31=True\r\nCom32=True\r\n'
  devices="Com31=$run/scanner1"$'\r\n'"Com32=$run/scanner2"$'\r\n'
fi
# Setting.Ini and barvik.ini are Windows-1252 files with CR LF line ends.
printf '[Allgemein]\r\nAutodownload=False\r\n[Com-Ports]\r\n%s[Com-Ger\xe4te]\r\n%s' "$ports" "$devices" >"$run/Setting.Ini"
printf '[DeviceIDMapping]\r\n1A2003F100B=42\r\nB0B=7\r\n' >"$run/barvik.ini"

echo "== barvik automatisch in $run"
status=0
# The updater registration (KorvanaUpdates.ini) stays in the demo directory, not in ~/.config.
(cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY BARVIK_SYSTEM_DIR="$run/" ./barvik automatisch) || status=$?
echo "== Exit-Status: $status"
echo "== Linear.txt"
[ -f "$run/Linear.txt" ] && tr -d '\r' <"$run/Linear.txt" || echo "(keine Linear-Datei)"
echo "== Downloadinfo"
for log in "$run"/Log/*_Downloadinfo.txt; do
  [ -f "$log" ] && iconv -f WINDOWS-1252 -t UTF-8 "$log" | tr -d '\r'
done
exit "$status"
