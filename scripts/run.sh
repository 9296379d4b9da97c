#!/usr/bin/env bash
# Builds Ovelin and starts it. On a first start (no Ovelin root yet) it
# writes the bundled sample: a Netscape configuration, a generated cache of a
# small web site and the launcher that starts the browser stand-in built
# beside it, so that the program's pages reach the desktop's browser. An
# existing root is never touched here. Without a display the program says so
# and points to ovelin-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
bin=./build/release

root="${OVELIN_ROOT:-}"
if [ -z "$root" ]; then
  root="${XDG_DATA_HOME:-$HOME/.local/share}/ovelin"
fi
if [ ! -e "$root" ]; then
  echo "First start: writing the sample root at $root"
  "$bin/tools/make-sample-root/ovelin-make-sample" "$root"
fi
export OVELIN_ROOT="$root"

# The browser link speaks over the session bus; start one when there is none.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$bin/src/app/ovelin" "$@"
fi
exec "$bin/src/app/ovelin" "$@"
