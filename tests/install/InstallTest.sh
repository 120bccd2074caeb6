#!/usr/bin/env bash
# Installs Barvik into a temporary DESTDIR as "cmake --install" does for an administrator, then checks
# the installed tree (the program where only root writes, no executable in the data directory), the
# desktop entry, the service unit, --help and --version, a one-shot download through the installed
# launcher against an emulated scanner, and that installing again keeps the settings and language
# files that are in use.
# Arguments: build directory, emulator, program file, data directory, launcher, share directory.
set -euo pipefail
build=$1 emulator=$2 programFile=$3 dataDir=$4 launcherFile=$5 shareDir=$6

root=$(mktemp -d)
emulatorPid=
cleanup() {
  [ -z "$emulatorPid" ] || kill "$emulatorPid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" >/dev/null
program=$root$programFile
data=$root$dataDir
launcher=$root$launcherFile
examples=$root$shareDir/doc/barvik/examples

for file in "$program" "$data/Setting.Ini" "$data/barvik.ini" "$data/barvik.EN" "$data/barvik_message.EN" \
            "$root$shareDir/barvik/defaults/Setting.Ini" "$launcher" "$root$shareDir/applications/barvik.desktop" \
            "$root$shareDir/icons/hicolor/scalable/apps/barvik.svg" "$root$shareDir/doc/barvik/README.md" \
            "$examples/barvik.service" "$examples/barvik.timer" "$examples/barvik.cron"; do
  [ -e "$file" ] || fail "nicht installiert: $file"
done

# Nothing that is run or loaded lies in the data directory, and the program's directory holds the
# program only.
[ -z "$(find "$data" -type f -perm /111)" ] || fail "ausführbare Datei im Datenverzeichnis: $(find "$data" -type f -perm /111)"
[ "$(ls "$(dirname "$program")")" = barvik ] || fail "im Programmverzeichnis liegt mehr als das Programm"
[ -z "$(find "$root" -type f -perm /6000)" ] || fail "Set-UID- oder Set-GID-Bit: $(find "$root" -type f -perm /6000)"
[ "$(stat -c %a "$data")" = 2770 ] || fail "Datenverzeichnis nicht 2770: $(stat -c %a "$data")"
[ -z "$(find "$data" -perm /o+rwx)" ] || fail "für alle zugänglich: $(find "$data" -perm /o+rwx)"
grep -q "^BARVIK_DATA_DIR=\${BARVIK_DATA_DIR:-$dataDir}$" "$launcher" || fail "der Starter nennt das Datenverzeichnis nicht"
[ "$(readlink -f "$(dirname "$launcher")/$(sed -n 's/^exec .*")\/\(.*\)" "\$@"$/\1/p' "$launcher")")" = "$(readlink -f "$program")" ] ||
  fail "der Starter ruft das Programm nicht auf"

grep -q "^Exec=$launcherFile$" "$root$shareDir/applications/barvik.desktop" || fail "Exec des Desktop-Eintrags"
grep -q "^Path=$dataDir$" "$root$shareDir/applications/barvik.desktop" || fail "Path des Desktop-Eintrags"
desktop-file-validate "$root$shareDir/applications/barvik.desktop"
grep -q "^ExecStart=$launcherFile automatisch$" "$examples/barvik.service" || fail "ExecStart der systemd-Unit"
grep -q "^ReadWritePaths=$dataDir$" "$examples/barvik.service" || fail "ReadWritePaths der systemd-Unit"
grep -q "umask 002 && cd $dataDir && $launcherFile automatisch" "$examples/barvik.cron" || fail "cron-Zeile"
if command -v systemd-analyze >/dev/null; then
  # The unit as installed, with a program that exists on this machine in place of the launcher.
  sed "s|^ExecStart=.*|ExecStart=/bin/true|" "$examples/barvik.service" >"$root/barvik.service"
  systemd-analyze verify "$root/barvik.service" || fail "systemd-analyze verify"
  exposure=$(systemd-analyze security --offline=true "$root/barvik.service" | sed -n 's/.*Overall exposure level for barvik.service: \([0-9.]*\) \([A-Z]*\).*/\1 \2/p')
  echo "systemd-analyze security: $exposure"
  case "$exposure" in *" SAFE" | *" OK") ;; *) fail "systemd-analyze security: $exposure" ;; esac
else
  echo "systemd-analyze fehlt: die Unit wird nicht geprüft"
fi

help=$("$launcher" --help) || fail "--help endet nicht mit 0"
grep -q "^Aufruf: barvik \[automatisch" <<<"$help" || fail "--help: $help"
grep -qF "$dataDir/" <<<"$help" || fail "--help nennt das Datenverzeichnis nicht: $help"
grep -q "^  4  alle Scans sind geliefert" <<<"$help" || fail "--help ohne Exit-Status 4"
[[ "$("$launcher" --version)" =~ ^Barvik\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version"

# A scanner in a cradle on COM31, mapped to person 42; the run starts from another directory. The
# launcher's data directory is the installed one, under DESTDIR here.
"$emulator" --id 1A2003F100B --scan "31234@07.03.2024 14:05:09" --scan "217@07.03.2024 14:05:40" \
  --link "$root/scanner" >/dev/null &
emulatorPid=$!
for _ in $(seq 100); do [ -e "$root/scanner" ] && break; sleep 0.1; done
printf '[Allgemein]\r\nAutodownload=False\r\nAutodownload_Active=True\r\n[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xe4te]\r\nCom31=%s\r\n' \
  "$root/scanner" >"$data/Setting.Ini"
printf '[DeviceIDMapping]\r\n1A2003F100B=42\r\n' >"$data/barvik.ini"
printf 'Zeit setzen;Set the clock\r\n' >"$data/barvik.EN"
output=$(cd "$root" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BARVIK_DATA_DIR="$data" "$launcher" automatisch </dev/null) ||
  fail "barvik automatisch über den Starter: Status $?"
grep -q "^Person 42: 2 Barcodes erfolgreich geladen.$" <<<"$output" || fail "Meldungen auf der Standardausgabe: $output"
[ "$(cat "$data/Linear.txt")" = $'AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r' ] ||
  fail "Linear-Datei: $(cat -A "$data/Linear.txt")"
[ -z "$(find "$data" -type f -perm /111)" ] || fail "ein Lauf hat eine ausführbare Datei geschrieben"

before=$(cd "$data" && sha256sum Setting.Ini barvik.ini barvik.EN barvik_message.EN)
DESTDIR=$root cmake --install "$build" >/dev/null
after=$(cd "$data" && sha256sum Setting.Ini barvik.ini barvik.EN barvik_message.EN)
[ "$before" = "$after" ] || fail "eine zweite Installation hat Einstellungs- oder Sprachdateien überschrieben"
echo "Installation geprüft."
