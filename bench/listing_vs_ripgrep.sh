#!/usr/bin/env bash
# The cache listing against its peers, on one generated cache of 100,000
# documents (about 1 GiB) with a warm page cache: the text search against
# ripgrep on both cores and on one, the titles-only listing against reading
# the first 4 KiB of every file, the peak memory of ovelin-cli list, and the
# listing in the rendered windows (offscreen) against the command line.
#
#   bench/listing_vs_ripgrep.sh [BUILD_DIR]
#
# BUILD_DIR holds src/cli/ovelin-cli and bench/ovelin-listing-window-bench
# (default: build/release). Environment:
#   BENCH_DIR  where the cache is generated once and kept (default:
#              ${TMPDIR:-/tmp}/ovelin-listing-bench); remove it to regenerate
#   RUNS       pairs of runs of each comparison (default 7), each pair run
#              back to back, the two in turn; medians are reported
#   WORD       the text searched for (default: a word in about 1% of documents)
#
# Installs Debian's ripgrep (and GNU time) when missing; this script only, CI
# never runs it.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
cli="$build/src/cli/ovelin-cli"
window_bench="$build/bench/ovelin-listing-window-bench"
bench_dir="${BENCH_DIR:-${TMPDIR:-/tmp}/ovelin-listing-bench}"
runs="${RUNS:-7}"
word="${WORD:-zanzibarian}"
root="$bench_dir/root"
cache="$root/drive_c/NETSCAPE/CACHE"

if [[ ! -x "$cli" || ! -x "$window_bench" ]]; then
  echo "no $cli or $window_bench: build the release preset first" >&2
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

# The floors: what reading the files costs at the least, on one core, in C.
# floor-search opens, reads in 64 KiB blocks (overlapping by the text's
# length) and memmem()s every file; floor-head reads the first 4 KiB of each.
floors="$bench_dir/floors"
mkdir -p "$floors"
cat >"$floors/floor.c" <<'C'
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char** argv) {
  const char* word = argc > 2 ? argv[2] : NULL;
  size_t length = word ? strlen(word) : 0;
  static char buffer[65536];
  DIR* dir = opendir(argv[1]);
  if (!dir) return 2;
  int folder = dirfd(dir), found = 0;
  struct dirent* entry;
  while ((entry = readdir(dir))) {
    if (entry->d_name[0] == '.') continue;
    int fd = openat(folder, entry->d_name, O_RDONLY);
    if (fd < 0) continue;
    if (!word) {
      found += read(fd, buffer, 4096) > 0;
    } else {
      size_t kept = 0;
      ssize_t got;
      while ((got = read(fd, buffer + kept, sizeof buffer - kept)) > 0) {
        size_t have = kept + (size_t)got;
        if (memmem(buffer, have, word, length)) { printf("%s\n", entry->d_name); break; }
        kept = have < length ? have : length - 1;
        memmove(buffer, buffer + have - kept, kept);
      }
    }
    close(fd);
  }
  closedir(dir);
  return found < 0;
}
C
cc -O2 -o "$floors/floor" "$floors/floor.c"

# One run, output discarded: wall seconds, processor seconds (user + system)
# and peak resident kilobytes.
run_once() {
  local timing
  timing=$(mktemp)
  /usr/bin/time -o "$timing" -f "%e %U %S %M" "$@" >/dev/null 2>&1 || true
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$timing"
  rm -f "$timing"
}

declare -A walls cpus peaks
record() {
  walls[$1]+="$2 "
  cpus[$1]+="$3 "
  peaks[$1]+="$4 "
}
# pair NAME_A NAME_B -- COMMAND_A -- COMMAND_B: RUNS pairs, A then B each time.
pair() {
  local name_a="$1" name_b="$2"
  shift 3
  local a=() b=()
  while [[ "$1" != "--" ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  local run wall cpu peak
  for ((run = 0; run < runs; run++)); do
    read -r wall cpu peak < <(run_once "${a[@]}")
    record "$name_a" "$wall" "$cpu" "$peak"
    read -r wall cpu peak < <(run_once "${b[@]}")
    record "$name_b" "$wall" "$cpu" "$peak"
  done
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { echo "scale=2; $1 / $2" | bc -l | sed 's/^\./0./'; }
wall_of() { echo "${walls[$1]}" | median; }

ovelin=("$cli" --root "$root" --cache-dir 'C:\NETSCAPE\CACHE' list)
text_ovelin="ovelin-cli list --text $word --case"
text_rg="rg -l -F $word (both cores)"
text_rg1="rg -j1 -l -F $word"
text_floor="open+read+memmem, C, one core"
titles_ovelin="ovelin-cli list (titles only)"
titles_floor="read 4 KiB of each file, C, one core"
window_titles="found window, titles only (OK to settled)"

echo "running $runs pairs of each comparison ..." >&2
pair "$text_ovelin" "$text_rg" -- "${ovelin[@]}" --text "$word" --case -- rg -l -F "$word" "$cache"
pair "$text_ovelin" "$text_rg1" -- "${ovelin[@]}" --text "$word" --case -- \
  rg -j1 -l -F "$word" "$cache"
pair "$text_ovelin" "$text_floor" -- "${ovelin[@]}" --text "$word" --case -- \
  "$floors/floor" "$cache" "$word"
pair "$titles_ovelin" "$titles_floor" -- "${ovelin[@]}" -- "$floors/floor" "$cache"
# The window's own time is printed by the program; the command line's is the
# whole process.
window_times=""
for ((run = 0; run < runs; run++)); do
  read -r wall cpu peak < <(run_once "${ovelin[@]}")
  record "$titles_ovelin" "$wall" "$cpu" "$peak"
  read -r seconds window_lines < <(QT_QPA_PLATFORM=offscreen "$window_bench" "$root" \
    'C:\NETSCAPE\CACHE' 2>/dev/null)
  window_times+="$seconds "
done
walls[$window_titles]="$window_times"

found_ovelin=$("${ovelin[@]}" --text "$word" --case 2>/dev/null | wc -l)
found_rg=$(rg -lF "$word" "$cache" | wc -l)
found_titles=$("${ovelin[@]}" 2>/dev/null | wc -l)
echo "documents holding $word: ovelin-cli $found_ovelin, rg $found_rg;" \
  "listed without a text: ovelin-cli $found_titles, the window $window_lines"
echo "cache: $(find "$cache" -type f | wc -l) files, $(du -sb "$cache" | cut -f1) bytes;" \
  "$runs pairs each; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-48s %8s %8s %9s\n' "median of the runs" "wall s" "cpu s" "peak MB"
for name in "$text_ovelin" "$text_rg" "$text_rg1" "$text_floor" "$titles_ovelin" \
  "$titles_floor" "$window_titles"; do
  cpu="-"
  peak="-"
  if [[ -n "${cpus[$name]:-}" ]]; then
    cpu=$(echo "${cpus[$name]}" | median)
    peak=$(echo "scale=1; $(echo "${peaks[$name]}" | median) / 1024" | bc -l)
  fi
  printf '%-48s %8.3f %8s %9s\n' "$name" "$(wall_of "$name")" "$cpu" "$peak"
done
echo
titles_peak=$(echo "scale=1; $(echo "${peaks[$titles_ovelin]}" | median) / 1024" | bc -l)
text_peak=$(echo "scale=1; $(echo "${peaks[$text_ovelin]}" | median) / 1024" | bc -l)
cpu_of() { echo "${cpus[$1]}" | median; }
# Processor time is the steadier measure when other work shares the machine;
# the targets are set on wall time.
printf '%-58s %6s %6s %8s\n' "ratio of the medians" "wall" "cpu" "target"
row() { printf '%-58s %6s %6s %8s\n' "$1" "$(ratio "$(wall_of "$2")" "$(wall_of "$3")")" \
  "$4" "$5"; }
row "text: ovelin-cli / rg -l -F on both cores" "$text_ovelin" "$text_rg" \
  "$(ratio "$(cpu_of "$text_ovelin")" "$(cpu_of "$text_rg")")" "<= 1.1"
row "text: ovelin-cli / rg -j1 -l -F" "$text_ovelin" "$text_rg1" \
  "$(ratio "$(cpu_of "$text_ovelin")" "$(cpu_of "$text_rg1")")" "<= 0.8"
row "text: ovelin-cli / open+read+memmem (C, one core)" "$text_ovelin" "$text_floor" \
  "$(ratio "$(cpu_of "$text_ovelin")" "$(cpu_of "$text_floor")")" "-"
row "titles only: ovelin-cli / first 4 KiB of every file (C)" "$titles_ovelin" "$titles_floor" \
  "$(ratio "$(cpu_of "$titles_ovelin")" "$(cpu_of "$titles_floor")")" "<= 1.3"
row "window (titles only, OK to settled) / ovelin-cli" "$window_titles" "$titles_ovelin" "-" \
  "<= 1.3"
printf '%-58s %13s %8s\n' "peak memory of ovelin-cli list, MB (titles only / text)" \
  "$titles_peak / $text_peak" "< 40"
