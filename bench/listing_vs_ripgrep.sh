#!/usr/bin/env bash
# The cache listing's text search against ripgrep on one thread and grep, on
# one generated cache of 100,000 documents (about 1 GiB) with a warm page cache.
#
#   bench/listing_vs_ripgrep.sh [BUILD_DIR]
#
# BUILD_DIR holds src/cli/ovelin-cli (default: build/release). Environment:
#   BENCH_DIR  where the cache is generated once and kept (default:
#              ${TMPDIR:-/tmp}/ovelin-listing-bench); remove it to regenerate
#   RUNS       runs of each command (default 7); the median is reported
#   WORD       the text searched for (default: a word in about 1% of documents)
#
# Installs Debian's ripgrep (and GNU time) when missing; this script only, CI
# never runs it.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
cli="$build/src/cli/ovelin-cli"
bench_dir="${BENCH_DIR:-${TMPDIR:-/tmp}/ovelin-listing-bench}"
runs="${RUNS:-7}"
word="${WORD:-zanzibarian}"
root="$bench_dir/root"
cache="$root/drive_c/NETSCAPE/CACHE"

if [[ ! -x "$cli" ]]; then
  echo "no $cli: build the release preset first" >&2
  exit 2
fi
missing=()
command -v rg >/dev/null || missing+=(ripgrep)
[[ -x /usr/bin/time ]] || missing+=(time)
if ((${#missing[@]} > 0)); then
  echo "installing ${missing[*]} ..." >&2
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}" >/dev/null
fi

# The cache: 100,000 HTML documents in the 8.3 names the browser gives, with
# titles, 2 to 20 KiB of text each, written over 60 days; about 1% of them
# hold the word.
if [[ ! -f "$bench_dir/complete" ]]; then
  rm -rf "$bench_dir"
  mkdir -p "$cache" "$root/windows" "$root/dosdevices"
  echo "generating 100,000 documents in $cache ..." >&2
  python3 - "$cache" "$word" <<'PY'
import os, random, sys, time

cache, word = sys.argv[1], sys.argv[2]
rng = random.Random(1996)
letters = "abcdefghijklmnopqrstuvwxyz"
vocabulary = ["".join(rng.choice(letters) for _ in range(rng.randint(2, 11)))
              for _ in range(5000)]
vocabulary = [w for w in vocabulary if word not in w]
vocabulary += ["Harbour", "Welcome", "Netscape", "HTML", "Ferry", "Rooms", "Title"]
tags = ["<P>", "<B>", "</B>", "<A HREF=\"page.html\">", "</A>", "<BR>", "<LI>", "<I>", "</I>"]
parts = []
for _ in range(700000):
    parts.append(rng.choice(tags) if rng.random() < 0.08 else rng.choice(vocabulary))
    parts.append("\r\n" if rng.random() < 0.1 else " ")
corpus = "".join(parts).encode("ascii")

digits = "0123456789ABCDEFGHIJKLMNOPQRSTUV"
start = int(time.mktime((1996, 3, 1, 9, 0, 0, 0, 0, -1)))
total = 0
for i in range(100000):
    second = start + i * 51
    name = "M0" + "".join(digits[(second >> (5 * k)) % 32] for k in range(5, -1, -1)) + ".HTM"
    size = rng.randint(2048, 20480)
    at = rng.randrange(0, len(corpus) - size)
    body = bytearray(corpus[at:at + size])
    if rng.random() < 0.01:
        spot = rng.randrange(0, len(body))
        body[spot:spot] = (" " + word + " ").encode("ascii")
    head = ("<HTML>\r\n<HEAD>\r\n<TITLE>Page %d of the bench</TITLE>\r\n</HEAD>\r\n<BODY>\r\n" % i)
    data = head.encode("ascii") + bytes(body) + b"\r\n</BODY>\r\n</HTML>\r\n"
    path = os.path.join(cache, name)
    with open(path, "wb") as out:
        out.write(data)
    os.utime(path, (second, second))
    total += len(data)
print("%d bytes" % total, file=sys.stderr)
PY
  touch "$bench_dir/complete"
fi

echo "warming the page cache ..." >&2
find "$cache" -type f -print0 | xargs -0 cat >/dev/null

# One run, output discarded: its wall time and its processor time (user and
# system) in seconds. The processor time is the steadier measure on a machine
# that other work shares.
run_once() {
  local timing
  timing=$(mktemp)
  /usr/bin/time -o "$timing" -f "%e %U %S" "$@" >/dev/null 2>&1 || true
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$timing"
  rm -f "$timing"
}

declare -A walls cpus
names=()
measure() {
  local name="$1"
  shift
  names+=("$name")
  walls[$name]=""
  cpus[$name]=""
  local run wall cpu
  for ((run = 0; run < runs; run++)); do
    read -r wall cpu < <(run_once "$@")
    walls[$name]+="$wall "
    cpus[$name]+="$cpu "
  done
}

ovelin=("$cli" --root "$root" --cache-dir 'C:\NETSCAPE\CACHE' list)
rg_name="rg -j1 -lF $word"
grep_name="grep -rlF $word"
measure "ovelin-cli list --text $word" "${ovelin[@]}" --text "$word"
measure "$rg_name" rg -j1 -lF "$word" "$cache"
measure "$grep_name" grep -rlF "$word" "$cache"
measure "ovelin-cli list --text $word --case" "${ovelin[@]}" --text "$word" --case
measure "ovelin-cli list (titles only)" "${ovelin[@]}"
measure "ovelin-cli list --since 1996.04.28 (2% of the dates)" "${ovelin[@]}" --since 1996.04.28

found_ovelin=$("${ovelin[@]}" --text "$word" 2>/dev/null | wc -l)
found_rg=$(rg -j1 -lF "$word" "$cache" | wc -l)
found_recent=$("${ovelin[@]}" --since 1996.04.28 2>/dev/null | wc -l)
echo "documents holding $word: ovelin-cli $found_ovelin, rg $found_rg;" \
  "fetched since 1996.04.28: $found_recent"
echo "cache: $(find "$cache" -type f | wc -l) files, $(du -sb "$cache" | cut -f1) bytes;" \
  "$runs runs each; load average $(cut -d' ' -f1-3 /proc/loadavg)"

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "$1 / $2" | bc -l; }
rg_wall=$(echo "${walls[$rg_name]}" | median)
rg_cpu=$(echo "${cpus[$rg_name]}" | median)
grep_wall=$(echo "${walls[$grep_name]}" | median)
grep_cpu=$(echo "${cpus[$grep_name]}" | median)
printf '%-54s %8s %7s %7s %8s %7s %7s\n' "median of the runs" "wall s" "/ rg" "/ grep" \
  "cpu s" "/ rg" "/ grep"
for name in "${names[@]}"; do
  wall=$(echo "${walls[$name]}" | median)
  cpu=$(echo "${cpus[$name]}" | median)
  printf '%-54s %8.3f %7.2f %7.2f %8.2f %7.2f %7.2f\n' "$name" "$wall" \
    "$(ratio "$wall" "$rg_wall")" "$(ratio "$wall" "$grep_wall")" "$cpu" \
    "$(ratio "$cpu" "$rg_cpu")" "$(ratio "$cpu" "$grep_cpu")"
done
