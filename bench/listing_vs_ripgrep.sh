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
# Installs Debian's ripgrep when it is missing (this script only; CI never
# runs it).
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
if ! command -v rg >/dev/null; then
  echo "installing ripgrep ..." >&2
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -q ripgrep >/dev/null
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

# Seconds of wall time of one run, output discarded.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

declare -A times
names=()
measure() {
  local name="$1"
  shift
  names+=("$name")
  times[$name]=""
  local run
  for ((run = 0; run < runs; run++)); do
    times[$name]+="$(seconds "$@") "
  done
}

ovelin=("$cli" --root "$root" --cache-dir 'C:\NETSCAPE\CACHE' list)
measure "ovelin-cli list --text $word" "${ovelin[@]}" --text "$word"
measure "rg -j1 -lF $word" rg -j1 -lF "$word" "$cache"
measure "grep -rlF $word" grep -rlF "$word" "$cache"
measure "ovelin-cli list --text $word --case" "${ovelin[@]}" --text "$word" --case
measure "ovelin-cli list (titles only)" "${ovelin[@]}"
measure "ovelin-cli list --since 1996.04.28 (2% of the dates)" "${ovelin[@]}" --since 1996.04.28

found_ovelin=$("${ovelin[@]}" --text "$word" 2>/dev/null | wc -l)
found_rg=$(rg -j1 -lF "$word" "$cache" | wc -l)
echo "documents holding $word: ovelin-cli $found_ovelin, rg $found_rg"
echo "cache: $(find "$cache" -type f | wc -l) files, $(du -sb "$cache" | cut -f1) bytes; $runs runs each"

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
rg_median=$(echo "${times[rg -j1 -lF $word]}" | median)
grep_median=$(echo "${times[grep -rlF $word]}" | median)
printf '%-58s %9s %9s %9s\n' "command" "median s" "/ rg" "/ grep"
for name in "${names[@]}"; do
  m=$(echo "${times[$name]}" | median)
  printf '%-58s %9.3f %9.2f %9.2f\n' "$name" "$m" "$(echo "$m / $rg_median" | bc -l)" \
    "$(echo "$m / $grep_median" | bc -l)"
done
