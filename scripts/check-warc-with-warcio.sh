#!/usr/bin/env bash
# Exports the generated sample cache as a WARC file (and the mirror, for its
# manifest) and reads the file with warcio, the web-archiving community's
# JavaScript library: `warcio index` and `warcio cdx-index` must find every
# document with its URL and type, and warcio's parser every body, byte for
# byte, with its SHA-1 digests. warcio comes from the npm registry into the
# build folder; when the registry cannot be reached the check is skipped
# (exit 77) and says why.
#   scripts/check-warc-with-warcio.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: check-warc-with-warcio.sh BUILD_DIR}" && pwd)"
modules="$build/warc-check"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIP: node and npm are not installed (scripts/install-deps.sh installs them)"
  exit 77
fi
if [ ! -x "$modules/node_modules/.bin/warcio" ]; then
  mkdir -p "$modules"
  cp "$here/warc-check/package.json" "$modules/"
  if ! log="$(npm install --prefix "$modules" --no-audit --no-fund --loglevel=error 2>&1)"; then
    if grep -qiE 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ETIMEDOUT|ENETUNREACH|network' <<<"$log"; then
      echo "SKIP: the npm registry cannot be reached, so warcio cannot be installed:"
      echo "$log" | tail -5
      exit 77
    fi
    echo "$log"
    exit 1
  fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tools/make-sample-root/ovelin-make-sample" --no-launcher "$work/root" >/dev/null
cache="$work/root/drive_c/NETSCAPE/CACHE"
"$build/src/cli/ovelin-cli" --root "$work/root" export --quiet \
  --mirror "$work/mirror" --warc "$work/sample.warc.gz"

warcio="$modules/node_modules/.bin/warcio"
"$warcio" index "$work/sample.warc.gz" \
  --fields=warc-type,warc-target-uri,content-type,warc-payload-digest,warc-block-digest \
  >"$work/index.jsonl"
"$warcio" cdx-index "$work/sample.warc.gz" >"$work/cdx.txt"
cp "$here/warc-check/check-warc.mjs" "$modules/"
node "$modules/check-warc.mjs" "$work/sample.warc.gz" "$work/index.jsonl" "$work/cdx.txt" \
  "$work/mirror/manifest.csv" "$cache"
