#!/usr/bin/env bash
# Renders each of Ovelin's windows on a fresh sample root to PNG files in
# docs/images/ (the README shows some of them). The offscreen platform draws
# them, so no display is needed; the pictures are the same on every machine
# that has the same fonts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
bin=./build/release

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bin/tools/make-sample-root/ovelin-make-sample" --no-launcher "$work/root" >/dev/null
QT_QPA_PLATFORM=offscreen "$bin/tools/screenshots/ovelin-screenshots" --root "$work/root" docs/images
