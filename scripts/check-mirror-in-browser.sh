#!/usr/bin/env bash
# Exports a generated sample cache as an offline mirror (ovelin-cli export
# --mirror), then opens every page of the mirror in headless Chromium and
# checks that every image loaded and that no request left the mirror folder.
# Not run by ctest: it needs Chromium, which CI machines do not carry.
#
# Uses Debian's chromium and playwright-core from the npm registry, installing
# them when missing; no browser is ever downloaded.
#   scripts/check-mirror-in-browser.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
build="build/$preset"
check=scripts/browser-check

. "$check/setup.sh"

cmake --build --preset "$preset" --target ovelin-cli ovelin-make-sample >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-root/ovelin-make-sample" "$work/root" >/dev/null
"$build/src/cli/ovelin-cli" --root "$work/root" export --quiet --mirror "$work/mirror"
echo "exported the sample cache into $work/mirror"

NODE_PATH="$PWD/$modules/node_modules" node "$check/check-pages.js" "$chromium_bin" \
  "$work/mirror" --recursive
