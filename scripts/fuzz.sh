#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (a build of their own, in
# build/fuzz, beside the main one) and runs them:
#   scripts/fuzz.sh --replay [TARGET]    runs every seed input of fuzz/corpus/ once
#   scripts/fuzz.sh [SECONDS] [TARGET]   fuzzes each target for SECONDS (default 60)
# TARGET is a folder name of fuzz/corpus/ (cache_index, dos_path, ...); without
# one, every target runs.
#
# A crash, a sanitizer report, a hang (one input running over 10 s) or an input
# that needs more than 2 GB fails the script once every target has run. The
# input that did it is kept in build/fuzz/failures/<target>/ and its path is
# printed: once the fault is mended, copy it into fuzz/corpus/<target>/, so that
# every replay runs it again. New inputs found while fuzzing go to
# build/fuzz/corpus/<target>/, never into the seed corpus; each target's whole
# output is in build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
if [ "${1:-}" = --replay ]; then
  mode=replay
  shift
elif [ -n "${1:-}" ]; then
  seconds="$1"
  shift
fi
only="${1:-}"
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
if [ -n "$only" ] && [ ! -d "fuzz/corpus/$only" ]; then
  echo "fuzz.sh: no target '$only' (one of: $(ls fuzz/corpus | tr '\n' ' '))" >&2
  exit 2
fi

build=build/fuzz
CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2
mkdir -p "$build/logs"

# One input over 10 s is a hang; the limit is loose because the sanitizers
# slow every target down several times.
limits=(-timeout=10 -rss_limit_mb=2048)
failed=()
for seeds in fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  [ -n "$only" ] && [ "$only" != "$name" ] && continue
  binary="$build/fuzz_$name"
  log="$build/logs/$name.log"
  if [ "$mode" = replay ]; then
    inputs=("$seeds"*)
    printf 'fuzz_%s: replaying %d seed inputs\n' "$name" "${#inputs[@]}"
    if ! "$binary" "${limits[@]}" "${inputs[@]}" >"$log" 2>&1; then
      failed+=("$name")
      tail -n 40 "$log"
      seed="$(grep -o 'Running: .*' "$log" | tail -n 1 | cut -d' ' -f2-)"
      echo "fuzz_$name FAILED on its seed input ${seed:-?} (whole output: $log)"
    fi
    continue
  fi

  work="$build/corpus/$name"
  failures="$build/failures/$name"
  mkdir -p "$work" "$failures"
  printf 'fuzz_%s: fuzzing for %ss\n' "$name" "$seconds"
  if "$binary" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$failures/" "$work" "$seeds" >"$log" 2>&1; then
    grep -h 'stat::number_of_executed_units' "$log" | sed 's/^/  /' || true
  else
    failed+=("$name")
    tail -n 40 "$log"
    kept="$(grep -o 'Test unit written to .*' "$log" | tail -n 1 | cut -d' ' -f5-)"
    echo "fuzz_$name FAILED; the input is kept in ${kept:-$failures/} (whole output: $log)"
    echo "  reproduce: $binary ${kept:-$failures/<input>}"
    echo "  once mended: cp ${kept:-$failures/<input>} fuzz/corpus/$name/"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: FAILED: ${failed[*]}"
  exit 1
fi
echo "fuzz.sh: every target passed"
