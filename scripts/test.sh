#!/usr/bin/env bash
# Builds Ovelin and runs every test: the headless core, the Qt renderer under
# the offscreen platform, and the browser link on a private session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/build.sh "$preset"
export QT_QPA_PLATFORM=offscreen
exec dbus-run-session -- ctest --preset "$preset" -j "$(nproc)"
