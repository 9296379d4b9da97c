#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ovelin need.
# Safe to run again: packages already present are skipped, and apt is only
# consulted when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-bin xvfb xauth
  libcanberra-dev
  clang libclang-rt-dev
  xdg-utils fonts-dejavu-core
  libdb1-compat
  zlib1g-dev libssl-dev uuid-dev
  nodejs npm xdotool x11-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
