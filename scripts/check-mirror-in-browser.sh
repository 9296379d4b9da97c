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

missing=()
command -v chromium >/dev/null || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]} > 0)); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
chromium_bin="$(command -v chromium)"
modules="build/browser-check"
if [ ! -d "$modules/node_modules/playwright-core" ]; then
  mkdir -p "$modules"
  cp "$check/package.json" "$modules/"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$modules" --no-audit --no-fund \
    --loglevel=error
fi

cmake --build --preset "$preset" --target ovelin-cli ovelin-make-sample >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-root/ovelin-make-sample" "$work/root" >/dev/null
"$build/src/cli/ovelin-cli" --root "$work/root" export --quiet --mirror "$work/mirror"
echo "exported the sample cache into $work/mirror"

NODE_PATH="$PWD/$modules/node_modules" node "$check/check-pages.js" "$chromium_bin" \
  "$work/mirror" --recursive
