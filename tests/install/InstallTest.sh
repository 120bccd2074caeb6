#!/usr/bin/env bash
# Installs Barvik into a temporary DESTDIR as "cmake --install" does for an administrator, then checks
# the installed tree, the desktop entry, --help and --version, a one-shot download through the
# installed launcher against an emulated scanner, and that installing again keeps the settings and
# language files that are in use.
# Arguments: build directory, emulator, program directory, bin directory, data directory.
set -euo pipefail
build=$1 emulator=$2 programDir=$3 binDir=$4 dataDir=$5

root=$(mktemp -d)
emulatorPid=
cleanup() {
  [ -z "$emulatorPid" ] || kill "$emulatorPid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" >/dev/null
program=$root$programDir
launcher=$root$binDir/barvik

for file in "$program/barvik" "$program/Setting.Ini" "$program/barvik.ini" "$program/barvik.EN" \
            "$program/barvik_message.EN" "$launcher" "$root$dataDir/applications/barvik.desktop" \
            "$root$dataDir/icons/hicolor/scalable/apps/barvik.svg" "$root$dataDir/doc/barvik/README.md" \
            "$root$dataDir/doc/barvik/examples/barvik.service" "$root$dataDir/doc/barvik/examples/barvik.timer" \
            "$root$dataDir/doc/barvik/examples/barvik.cron"; do
  [ -e "$file" ] || fail "nicht installiert: $file"
done
[ "$(readlink -f "$launcher")" = "$(readlink -f "$program/barvik")" ] || fail "der Starter zeigt nicht auf das Programm"
grep -q "^Exec=$programDir/barvik$" "$root$dataDir/applications/barvik.desktop" || fail "Exec des Desktop-Eintrags"
grep -q "^ExecStart=$programDir/barvik automatisch$" "$root$dataDir/doc/barvik/examples/barvik.service" ||
  fail "ExecStart der systemd-Unit"
desktop-file-validate "$root$dataDir/applications/barvik.desktop"

help=$("$launcher" --help) || fail "--help endet nicht mit 0"
grep -q "^Aufruf: barvik \[automatisch" <<<"$help" || fail "--help: $help"
grep -q "^  2  Setting.Ini oder die globale Einstellungsdatei wurde nicht gefunden" <<<"$help" || fail "--help ohne Exit-Status"
[[ "$("$launcher" --version)" =~ ^Barvik\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version"

# A scanner in a cradle on COM31, mapped to person 42; the run starts from another directory.
"$emulator" --id 1A2003F100B --scan "31234@07.03.2024 14:05:09" --scan "217@07.03.2024 14:05:40" \
  --link "$root/scanner" >/dev/null &
emulatorPid=$!
for _ in $(seq 100); do [ -e "$root/scanner" ] && break; sleep 0.1; done
printf '[Allgemein]\r\nAutodownload=False\r\nAutodownload_Active=True\r\n[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xe4te]\r\nCom31=%s\r\n' \
  "$root/scanner" >"$program/Setting.Ini"
printf '[DeviceIDMapping]\r\n1A2003F100B=42\r\n' >"$program/barvik.ini"
printf 'Zeit setzen;Set the clock\r\n' >"$program/barvik.EN"
output=$(cd "$root" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$launcher" automatisch </dev/null) ||
  fail "barvik automatisch über den Starter: Status $?"
grep -q "^Person 42: 2 Barcodes erfolgreich geladen.$" <<<"$output" || fail "Meldungen auf der Standardausgabe: $output"
[ "$(cat "$program/Linear.txt")" = $'AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r' ] ||
  fail "Linear-Datei: $(cat -A "$program/Linear.txt")"

before=$(cd "$program" && sha256sum Setting.Ini barvik.ini barvik.EN barvik_message.EN)
DESTDIR=$root cmake --install "$build" >/dev/null
after=$(cd "$program" && sha256sum Setting.Ini barvik.ini barvik.EN barvik_message.EN)
[ "$before" = "$after" ] || fail "eine zweite Installation hat Einstellungs- oder Sprachdateien überschrieben"
echo "Installation geprüft."
