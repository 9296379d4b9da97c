#!/usr/bin/env bash
# Rebuilds every page of a generated sample cache into a folder outside the
# cache with links pointed at cached pages (ovelin-cli rebuild --link-local),
# then opens each rebuilt page in headless Chromium and checks that every
# image loaded and that no request left the folder.
#
# Uses Debian's chromium and playwright-core from the npm registry, installing
# them when missing; no browser is ever downloaded.
#   scripts/check-rebuild-in-browser.sh [PRESET]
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
cache="$work/root/drive_c/NETSCAPE/CACHE"
out="$work/site"
mkdir -p "$out"

pages=0
for page in "$cache"/*.HTM; do
  name="$(basename "$page")"
  "$build/src/cli/ovelin-cli" --root "$work/root" rebuild "C:\\NETSCAPE\\CACHE\\$name" \
    -o "$out/$name" --link-local >/dev/null
  pages=$((pages + 1))
done
echo "rebuilt $pages pages into $out"

NODE_PATH="$PWD/$modules/node_modules" node "$check/check-pages.js" "$chromium_bin" "$out"
