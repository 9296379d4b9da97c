#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (a build of their own, beside the
# main one) and runs each for a bounded time from its seed corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET]     defaults: 60 seconds, every target
# New inputs found go to build/fuzz/corpus/, never into the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
only="${2:-}"
build=build/fuzz

CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2

for seeds in fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  [ -n "$only" ] && [ "$only" != "$name" ] && continue
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "fuzz_$name: ${seconds}s"
  "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/" "$work" "$seeds"
done
