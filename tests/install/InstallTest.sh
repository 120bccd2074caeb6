#!/usr/bin/env bash
# Installs Barvik into a temporary DESTDIR as "cmake --install" does for an administrator, then checks
# the installed tree (the program where only root writes, no executable in the data directory), the
# desktop entry, the service unit, --help and --version, a one-shot download through the installed
# launcher against an emulated scanner, and that installing again keeps the settings and language
# files that are in use.
# Arguments: build directory, emulator, program file, data directory, launcher, share directory,
# application id.
set -euo pipefail
build=$1 emulator=$2 programFile=$3 dataDir=$4 launcherFile=$5 shareDir=$6 appId=$7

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
units=$(dirname "$root$shareDir")/lib/systemd/system
desktop=$root$shareDir/applications/$appId.desktop

for file in "$program" "$data/Setting.Ini" "$data/barvik.ini" "$root$shareDir/barvik/barvik.EN" \
            "$root$shareDir/barvik/barvik_message.EN" "$root$shareDir/barvik/defaults/Setting.Ini" "$launcher" \
            "$desktop" "$root$shareDir/icons/hicolor/scalable/apps/$appId.svg" "$root$shareDir/doc/barvik/using.md.gz" \
            "$root$shareDir/doc/barvik/administering.md.gz" \
            "$root$shareDir/man/man1/barvik.1.gz" "$units/barvik.service" "$units/barvik.timer" "$examples/barvik.cron"; do
  [ -e "$file" ] || fail "nicht installiert: $file"
done
# The data directory and its Log/ are for the group only; its files too.
for dir in "$data" "$data/Log"; do
  [ "$(stat -c %a "$dir")" = 2770 ] || fail "Modus von $dir: $(stat -c %a "$dir")"
done
[ -z "$(find "$data" -type f ! -perm 0660)" ] || fail "Modus der Dateien: $(find "$data" -type f ! -perm 0660)"

# Nothing that is run or loaded lies in the data directory, and the program's directory holds the
# program only.
[ -z "$(find "$data" -type f -perm /111)" ] || fail "ausführbare Datei im Datenverzeichnis: $(find "$data" -type f -perm /111)"
[ "$(ls "$(dirname "$program")")" = barvik ] || fail "im Programmverzeichnis liegt mehr als das Programm"
[ -z "$(find "$root" -type f -perm /6000)" ] || fail "Set-UID- oder Set-GID-Bit: $(find "$root" -type f -perm /6000)"
grep -q "^BARVIK_DATA_DIR=\${BARVIK_DATA_DIR:-$dataDir}$" "$launcher" || fail "der Starter nennt das Datenverzeichnis nicht"
[ "$(readlink -f "$(dirname "$launcher")/$(sed -n 's/^exec "$here\/\(.*\)" "\$@"$/\1/p' "$launcher")")" = "$(readlink -f "$program")" ] ||
  fail "der Starter ruft das Programm nicht auf"
grep -q "^umask 007$" "$launcher" || fail "der Starter setzt die umask nicht"

grep -q "^Exec=$launcherFile$" "$desktop" || fail "Exec des Desktop-Eintrags"
grep -q "^Path=$dataDir$" "$desktop" || fail "Path des Desktop-Eintrags"
desktop-file-validate "$desktop"
grep -q "^ExecStart=$launcherFile automatisch$" "$units/barvik.service" || fail "ExecStart der systemd-Unit"
grep -q "^ReadWritePaths=$dataDir$" "$units/barvik.service" || fail "ReadWritePaths der systemd-Unit"
grep -q "^UMask=0007$" "$units/barvik.service" || fail "UMask der systemd-Unit"
grep -q "flock -n $dataDir/.barvik-cron.lock $launcherFile automatisch" "$examples/barvik.cron" || fail "cron-Zeile"
if command -v systemd-analyze >/dev/null; then
  # The unit as installed, with a program that exists on this machine in place of the launcher.
  sed "s|^ExecStart=.*|ExecStart=/bin/true|" "$units/barvik.service" >"$root/barvik.service"
  systemd-analyze verify --man=no "$root/barvik.service" || fail "systemd-analyze verify"
  exposure=$(systemd-analyze security --offline=true "$root/barvik.service" | sed -n 's/.*Overall exposure level for barvik.service: \([0-9.]*\) \([A-Z]*\).*/\1 \2/p')
  echo "systemd-analyze security: $exposure"
  case "$exposure" in *" SAFE" | *" OK") ;; *) fail "systemd-analyze security: $exposure" ;; esac
else
  echo "systemd-analyze fehlt: die Unit wird nicht geprüft"
fi

help=$(LANG=C.UTF-8 "$launcher" --help) || fail "--help endet nicht mit 0"
grep -q "^Aufruf: barvik \[automatisch" <<<"$help" || fail "--help: $help"
grep -qF "$dataDir/" <<<"$help" || fail "--help nennt das Datenverzeichnis nicht: $help"
grep -q "^  4  alle Scans sind geliefert" <<<"$help" || fail "--help ohne Exit-Status 4"
[[ "$("$launcher" --version)" =~ ^Barvik\ [0-9]+\.[0-9]+\.[0-9]+(\+git[0-9]{14}\.[0-9a-f]+)?$ ]] || fail "--version"

# A scanner in a cradle on COM31, mapped to person 42; the run starts from another directory. The
# launcher's data directory is the installed one, under DESTDIR here.
"$emulator" --id 1A2003F100B --scan "31234@07.03.2024 14:05:09" --scan "217@07.03.2024 14:05:40" \
  --link "$root/scanner" >/dev/null &
emulatorPid=$!
for _ in $(seq 100); do [ -e "$root/scanner" ] && break; sleep 0.1; done
printf '[Allgemein]\r\nSprache=EN\r\nAutodownload=False\r\nAutodownload_Active=True\r\n[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xe4te]\r\nCom31=%s\r\n' \
  "$root/scanner" >"$data/Setting.Ini"
printf '[DeviceIDMapping]\r\n1A2003F100B=42\r\n' >"$data/barvik.ini"
# The site's English texts, from before an upgrade: one of its own, and none of the texts that came
# since. Those come from the shipped files; the site's own stays.
printf 'Zeit setzen;Set the clock\r\n' >"$data/barvik.EN"
printf 'Person %%0:s: %%1:s Barcodes erfolgreich geladen.;Person %%0:s: %%1:s scans fetched\r\n' >"$data/barvik_message.EN"
chmod 0660 "$data/barvik.EN" "$data/barvik_message.EN"
siteMessages=$(cat "$data/barvik_message.EN")
output=$(cd "$root" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BARVIK_DATA_DIR="$data" "$launcher" automatisch </dev/null) ||
  fail "barvik automatisch über den Starter: Status $?"
grep -q "^Person 42: 2 scans fetched$" <<<"$output" || fail "Meldungen auf der Standardausgabe: $output"
grep -q "^Manual download done$" <<<"$output" || fail "Meldungen auf der Standardausgabe: $output"
[ "$(cat "$data/barvik_message.EN")" = "$siteMessages" ] || fail "die Sprachdatei der Seite: $(cat -A "$data/barvik_message.EN")"
[ -z "$(find "$data" -type f ! -perm 0660)" ] || fail "Modus der Dateien des Laufs: $(find "$data" -type f ! -perm 0660)"
[ "$(cat "$data/Linear.txt")" = $'AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r' ] ||
  fail "Linear-Datei: $(cat -A "$data/Linear.txt")"
[ -z "$(find "$data" -type f -perm /111)" ] || fail "ein Lauf hat eine ausführbare Datei geschrieben"

chmod 0750 "$data/Log"
before=$(cd "$data" && sha256sum Setting.Ini barvik.ini barvik.EN && stat -c %a . Log)
DESTDIR=$root cmake --install "$build" >/dev/null
after=$(cd "$data" && sha256sum Setting.Ini barvik.ini barvik.EN && stat -c %a . Log)
[ "$before" = "$after" ] || fail "eine zweite Installation hat Einstellungs- oder Sprachdateien oder Modi geändert"
echo "Installation geprüft."
