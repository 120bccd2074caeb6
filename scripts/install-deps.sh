#!/usr/bin/env bash
# Installs the Debian packages that building and testing Barvik need, when they are missing.
set -euo pipefail

# xvfb, openbox and x11-utils run the window tests under a window manager, weston and qt6-wayland
# under a headless Wayland compositor; qt6-translations-l10n
# gives Qt's own dialogs the window's language; systemd brings systemd-analyze, which checks the
# service unit. dpkg-dev gives the hardening flags and, with file, the package's dependencies;
# librsvg2-bin renders the icons; lintian, appstream, man-db and git check the package and its version.
packages=(cmake make g++ pkg-config libgtest-dev qt6-base-dev qt6-translations-l10n fonts-dejavu-core desktop-file-utils
  clang-14 libclang-rt-14-dev xvfb openbox x11-utils weston qt6-wayland systemd dpkg-dev file librsvg2-bin lintian
  appstream man-db git)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installiere: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
