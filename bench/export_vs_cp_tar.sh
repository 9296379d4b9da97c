#!/usr/bin/env bash
# The whole-cache export against the tools a user would otherwise reach for,
# in one run on one generated cache of 100,000 documents (the sample site
# and generated pages and images of other sites, with its fat.db index) and a
# warm page cache:
#   ovelin-cli export --mirror   against  cp -r of the cache folder
#   ovelin-cli export --warc     against  tar -czf of the cache folder
# both single-threaded at gzip's default level. Reports the median wall and
# processor times of the runs, their ratios, and the peak memory (maximum
# resident set, from GNU time) of each command.
#
#   bench/export_vs_cp_tar.sh [BUILD_DIR]
#
# BUILD_DIR holds src/cli/ovelin-cli and tools/make-sample-root (default:
# build/release). Environment:
#   BENCH_DIR  where the cache is generated once and kept, and the outputs go
#              (default: ${TMPDIR:-/tmp}/ovelin-export-bench)
#   RUNS       runs of each command (default 5); the median is reported
#   DOCUMENTS  documents in the cache (default 100000)
#
# Installs Debian's GNU time when missing; this script only, CI never runs it.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
cli="$build/src/cli/ovelin-cli"
make_sample="$build/tools/make-sample-root/ovelin-make-sample"
bench_dir="${BENCH_DIR:-${TMPDIR:-/tmp}/ovelin-export-bench}"
runs="${RUNS:-5}"
documents="${DOCUMENTS:-100000}"
root="$bench_dir/root"
cache="$root/drive_c/NETSCAPE/CACHE"
outputs="$bench_dir/out"
serial=0

for tool in "$cli" "$make_sample"; do
  if [[ ! -x "$tool" ]]; then
    echo "no $tool: build the release preset first" >&2
    exit 2
  fi
done
if [[ ! -x /usr/bin/time ]]; then
  echo "installing time ..." >&2
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -q time >/dev/null
fi

if [[ ! -f "$bench_dir/complete-$documents" ]]; then
  rm -rf "$bench_dir"
  echo "generating $documents documents in $cache ..." >&2
  "$make_sample" --no-launcher --documents "$documents" "$root" >/dev/null
  touch "$bench_dir/complete-$documents"
fi

echo "warming the page cache ..." >&2
find "$cache" -type f -print0 | xargs -0 cat >/dev/null

# One run, output discarded, into a fresh folder with the disk's dirty pages
# written first: wall time, processor time (user and system) in seconds, and
# the maximum resident set in KiB. Each run writes into a folder of its own
# ($out is set per run), since removing 100,000 files between runs takes
# longer than the runs; they all go at the end.
run_once() {
  local timing
  timing=$(mktemp)
  mkdir -p "$out"
  sync
  /usr/bin/time -o "$timing" -f "%e %U %S %M" "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$timing"
  rm -f "$timing"
}

declare -A walls cpus rss
names=()
measure() {
  local name="$1"
  shift
  names+=("$name")
  walls[$name]=""
  cpus[$name]=""
  rss[$name]=0
  local run wall cpu kib
  for ((run = 0; run < runs; run++)); do
    ((++serial))
    out="$outputs/$serial"
    run_once "${@//@OUT@/$out}" >"$bench_dir/last-run"
    read -r wall cpu kib <"$bench_dir/last-run"
    walls[$name]+="$wall "
    cpus[$name]+="$cpu "
    if ((kib > rss[$name])); then rss[$name]=$kib; fi
  done
}

ovelin=("$cli" --root "$root" --cache-dir 'C:\NETSCAPE\CACHE' export --quiet)
cp_name="cp -r"
tar_name="tar -czf"
# cp and the mirror, tar and the WARC file, alternating in one run, so that
# the machine's state is shared by each pair.
rm -rf "$outputs"
measure "$cp_name" cp -r "$cache" @OUT@/copy
measure "ovelin-cli export --mirror" "${ovelin[@]}" --mirror @OUT@/mirror
measure "$tar_name" tar -czf @OUT@/cache.tar.gz -C "$cache" .
measure "ovelin-cli export --warc" "${ovelin[@]}" --warc @OUT@/cache.warc.gz
measure "ovelin-cli export --mirror --warc" "${ovelin[@]}" --mirror @OUT@/mirror \
  --warc @OUT@/cache.warc.gz

echo "cache: $(find "$cache" -type f | wc -l) files, $(du -sb "$cache" | cut -f1) bytes;" \
  "$runs runs each; load average $(cut -d' ' -f1-3 /proc/loadavg)"

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "$1 / $2" | bc -l; }
reference() {
  case "$1" in
    *--warc* | "$tar_name") echo "$tar_name" ;;
    *) echo "$cp_name" ;;
  esac
}
printf '%-36s %8s %8s %8s %8s %10s\n' "median of the runs" "wall s" "cpu s" "/ ref wall" \
  "/ ref cpu" "peak MiB"
for name in "${names[@]}"; do
  wall=$(echo "${walls[$name]}" | median)
  cpu=$(echo "${cpus[$name]}" | median)
  ref=$(reference "$name")
  ref_wall=$(echo "${walls[$ref]}" | median)
  ref_cpu=$(echo "${cpus[$ref]}" | median)
  printf '%-36s %8.2f %8.2f %10.2f %9.2f %10.1f\n' "$name" "$wall" "$cpu" \
    "$(ratio "$wall" "$ref_wall")" "$(ratio "$cpu" "$ref_cpu")" \
    "$(echo "${rss[$name]} / 1024" | bc -l)"
done
echo "reference: cp -r for the mirror, tar -czf for the WARC file (and for both together)"
rm -rf "$outputs"
