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
  xdotool x11-utils
)

missing=()
# Node and npm run the WARC reader of the export's tests. Some images carry a
# newer Node whose package already holds npm and conflicts with Debian's.
if ! command -v npm >/dev/null 2>&1; then
  if command -v node >/dev/null 2>&1; then packages+=(npm); else packages+=(nodejs npm); fi
fi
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
