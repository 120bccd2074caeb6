#!/usr/bin/env bash
# Builds the Debian package from the finished build and checks it as a Debian maintainer would:
# lintian --pedantic prints nothing, the AppStream metainfo, the desktop entry and the systemd units
# validate, the man page renders, the guides are there, the maintainer scripts parse, and the package's version is the one
# the program prints. It is installed, upgraded and purged in a private copy of the machine
# (PackageUpgrade.sh) where root may do so. Then the version grows: two commits of a scratch repository give versions that
# Debian orders as their commits, and a source tree without its own git history the plain project
# version.
# Arguments: build directory, project source directory, project version, application id.
# Exits 77 (skipped) when a tool that CI installs is missing here.
set -euo pipefail
build=$1 source=$2 baseVersion=$3 appId=$4

for tool in cpack dpkg-deb lintian appstreamcli desktop-file-validate systemd-analyze man git; do
  command -v "$tool" >/dev/null || { echo "übersprungen: $tool fehlt (bash scripts/install-deps.sh installiert es)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/barvik_*.deb)

# Lintian warns on standard error when it runs as root, as CI does.
lintianOutput=$(lintian --pedantic --display-info --info "$deb" 2>&1 | grep -v "^running with root privileges is not recommended!$") || true
[ -z "$lintianOutput" ] || fail "lintian --pedantic meldet:"$'\n'"$lintianOutput"

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$appId.metainfo.xml" ||
  fail "appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/$appId.desktop" || fail "desktop-file-validate"
grep -q "^Icon=$appId$" "$root/usr/share/applications/$appId.desktop" || fail "Icon des Desktop-Eintrags"
for size in 16 24 32 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x$size/apps/$appId.png" ] || fail "Symbol ${size}x$size fehlt"
done
# The units as installed, with a program that exists on this machine in place of the launcher.
mkdir "$work/units"
sed "s|^ExecStart=.*|ExecStart=/bin/true|" "$root/usr/lib/systemd/system/barvik.service" >"$work/units/barvik.service"
cp "$root/usr/lib/systemd/system/barvik.timer" "$work/units/"
(cd "$work/units" && systemd-analyze verify --man=no barvik.service barvik.timer) || fail "systemd-analyze verify"
manPage=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/barvik.1.gz" 2>&1 >/dev/null) ||
  fail "man -l barvik.1"
[ -z "$manPage" ] || fail "man -l barvik.1 warnt: $manPage"
# The guides for users and administrators, as the sources hold them.
for guide in using.md administering.md; do
  zcat "$root/usr/share/doc/barvik/$guide.gz" 2>/dev/null | cmp -s - "$source/docs/$guide" ||
    fail "/usr/share/doc/barvik/$guide.gz fehlt oder weicht von docs/$guide ab"
done
for script in postinst prerm postrm; do
  sh -n "$work/control/$script" || fail "$script"
done

version=$(dpkg-deb -f "$deb" Version)
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  # An older release's shipped messages lack the newer texts, such as this one.
  grep -av "^Manueller Download durchgef" "$root/usr/share/barvik/barvik_message.EN" >"$work/old_message.EN"
  unshare -m --propagation private bash "$source/tests/install/PackageUpgrade.sh" "$deb" "$work/old_message.EN" \
    "$work/upgrade" || fail "Installation, Upgrade und Löschen des Pakets"
else
  echo "Installation und Upgrade nicht geprüft: sie brauchen root und unshare"
fi
printed=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/libexec/barvik/barvik" --version)
[ "$printed" = "Barvik $version" ] || fail "--version sagt \"$printed\", das Paket \"$version\""

# The version of a source tree, as the build takes it.
versionOf() {
  cmake -DSOURCE_DIR="$1" -DBASE_VERSION="$baseVersion" -DHEADER="$work/version.h" \
        -DSETTINGS_FILE="$work/version.cmake" -P "$source/cmake/BuildVersion.cmake"
  sed -n 's/^set(BARVIK_BUILD_VERSION "\(.*\)")$/\1/p' "$work/version.cmake"
}
repository=$work/repository
git init -q "$repository"
commit() {
  echo "$1" >"$repository/file"
  git -C "$repository" add file
  GIT_COMMITTER_DATE="$1" GIT_AUTHOR_DATE="$1" git -C "$repository" -c user.name=Test -c user.email=test@example.org \
    commit -q -m "$1"
}
commit "2026-12-09T23:59:59+01:00"
older=$(versionOf "$repository")
commit "2026-12-10T00:00:01+00:00"
newer=$(versionOf "$repository")
dpkg --compare-versions "$newer" gt "$older" || fail "$newer folgt nicht auf $older"
dpkg --compare-versions "$older" gt "$baseVersion" || fail "$older folgt nicht auf $baseVersion"
[[ "$newer" =~ ^$baseVersion\+git20261210000001\.[0-9a-f]{7,}$ ]] || fail "Version $newer"
# A source tarball unpacked inside another repository: that repository's history is not its own.
mkdir "$repository/unpacked"
[ "$(versionOf "$repository/unpacked")" = "$baseVersion" ] || fail "ohne git: $(versionOf "$repository/unpacked")"
echo "Paket $version geprüft."
