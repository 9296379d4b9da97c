#!/usr/bin/env bash
# Builds Ovelin and starts it on the bundled sample cache.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
exec ./build/release/src/app/ovelin "$@"
