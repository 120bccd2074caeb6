#!/usr/bin/env bash
# Installs the package as an administrator would, in a private copy of this machine: /etc, /var and
# /usr are overlaid in a mount namespace of their own, so that nothing of the machine changes. An
# older package (the same one with a lower version and a shipped English message file that lacks the
# newer texts) is installed first; the site translates one text itself and runs an import as the user
# barvik. The upgrade to the package under test then brings the new English texts and keeps the
# site's own, leaves the data directory's owner and mode alone, and applies a statoverride; a purge
# removes the service home and leaves the data directory.
# Arguments: the package, the shipped English message file of an older release, the work directory.
# Run as root, by PackageTest.sh inside "unshare -m".
set -euo pipefail
deb=$1 oldMessages=$2 work=$3
fail() { echo "FEHLER: $*" >&2; exit 1; }

for dir in etc var usr; do
  mkdir -p "$work/overlay/$dir/upper" "$work/overlay/$dir/work"
  mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$work/overlay/$dir/upper,workdir=$work/overlay/$dir/work" "/$dir"
done
export DEBIAN_FRONTEND=noninteractive
[ ! -e /var/lib/barvik ] || fail "auf dieser Maschine gibt es schon /var/lib/barvik"

# The older package: the same files, a lower version, and the older message file.
dpkg-deb -R "$deb" "$work/old"
version=$(dpkg-deb -f "$deb" Version)
sed -i "s/^Version: .*/Version: 1.0.0/" "$work/old/DEBIAN/control"
cp "$oldMessages" "$work/old/usr/share/barvik/barvik_message.EN"
dpkg-deb -b --root-owner-group "$work/old" "$work/old.deb" >/dev/null

dpkg -i "$work/old.deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i des älteren Pakets"; }
data=/var/lib/barvik
[ "$(stat -c '%U:%G %a' "$data" "$data/Log")" = $'root:barvik 2770\nroot:barvik 2770' ] ||
  fail "Datenverzeichnis: $(stat -c '%n %U:%G %a' "$data" "$data/Log")"
[ "$(stat -c '%U:%G %a' "$data/Setting.Ini" "$data/barvik.ini")" = $'root:barvik 660\nroot:barvik 660' ] ||
  fail "Einstellungsdateien: $(stat -c '%n %U:%G %a' "$data"/*)"
id -nG barvik | grep -qw dialout || fail "barvik ist nicht in dialout"

# The site: English, one person's numbers to import, and its own words for one text.
printf '[Allgemein]\r\nSprache=EN\r\nAutodownload=False\r\nAutodownload_Active=True\r\n' >"$data/Setting.Ini"
printf '[DeviceIDMapping]\r\n' >"$data/barvik.ini"
printf 'Person %%0:s: %%1:s Barcodes erfolgreich geladen.;Person %%0:s: %%1:s scans fetched\r\n' >"$data/barvik_message.EN"
chgrp barvik "$data/barvik_message.EN" && chmod 0660 "$data/barvik_message.EN"
import=/var/tmp/barvik-import # in the overlay, where barvik may read
mkdir -m 0755 "$import"
printf '7 - 07.03.2024 16:30:00 - 2888888\r\n' >"$import/Personen.txt"
chmod 0644 "$import/Personen.txt"
runImport() {
  (cd "$data" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u BARVIK_DATA_DIR -u BARVIK_SHIPPED_DIR \
     HOME=/var/lib/barvik-service setpriv --reuid barvik --regid barvik --init-groups /usr/bin/barvik importieren "$import")
}
before=$(runImport) || fail "Import mit dem älteren Paket: $before"
echo "Vorher: $before"
[ "$before" = $'Person 7: 1 scans fetched\nManueller Download durchgeführt' ] || fail "vorher: $before"

chmod 2750 "$data"
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i des neuen Pakets"; }
[ "$(dpkg-query -W -f '${Version}' barvik)" = "$version" ] || fail "nicht auf $version aktualisiert"
[ "$(stat -c %a "$data")" = 2750 ] || fail "das Update hat den Modus des Datenverzeichnisses geändert"
chmod 2770 "$data"
after=$(runImport) || fail "Import mit dem neuen Paket: $after"
echo "Nachher: $after"
[ "$after" = $'Person 7: 1 scans fetched\nManual download done' ] || fail "nachher: $after"
grep -q "^Person %0:s: %1:s Barcodes erfolgreich geladen.;Person %0:s: %1:s scans fetched"$'\r'"$" "$data/barvik_message.EN" ||
  fail "die eigene Übersetzung der Seite fehlt: $(cat -A "$data/barvik_message.EN")"
[ -z "$(find "$data" -type f ! -perm 0660)" ] || fail "Modus der Dateien des Laufs: $(find "$data" -type f ! -perm 0660 -printf '%p %m\n')"
[ -z "$(find "$data" ! -group barvik)" ] || fail "Gruppe: $(find "$data" ! -group barvik -printf '%p %g\n')"

dpkg-statoverride --add root barvik 2750 "$data"
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i nochmals"; }
[ "$(stat -c %a "$data")" = 2750 ] || fail "dpkg-statoverride nicht angewandt: $(stat -c %a "$data")"

dpkg --purge barvik >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
[ ! -e /var/lib/barvik-service ] || fail "/var/lib/barvik-service nach dem Löschen"
[ -s "$data/Linear.txt" ] || fail "die Linear-Datei ist mit dem Paket verschwunden"
[ ! -e /usr/bin/barvik ] && [ ! -e /usr/lib/systemd/system/barvik.timer ] || fail "Reste des Pakets"
echo "Upgrade geprüft: $(ls "$data")"
