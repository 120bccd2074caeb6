#!/usr/bin/env bash
# Installs the Debian packages that building and testing Barvik need, when they are missing.
set -euo pipefail

packages=(cmake make g++ pkg-config libgtest-dev qt6-base-dev desktop-file-utils clang-14 libclang-rt-14-dev systemd)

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
