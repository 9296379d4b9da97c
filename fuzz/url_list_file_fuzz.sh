#!/usr/bin/env bash
# Builds the URL list file reader's libFuzzer target with clang, apart from the
# CMake build, into build/fuzz/. With "run [seconds]" it then fuzzes for that
# long (default 60), starting from fuzz/corpus/url_list; new inputs go to
# build/fuzz/url_list_corpus, so the kept seed corpus stays small.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
mkdir -p "$out/url_list_corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc -Itests \
  fuzz/url_list_file_fuzz.cpp src/urls/url_list_file.cpp src/platform/dosfs.cpp \
  src/platform/text.cpp tests/support/memory_fs.cpp \
  -o "$out/url_list_file_fuzz"
if [ "${1:-}" = run ]; then
  exec "$out/url_list_file_fuzz" -max_total_time="${2:-60}" -max_len=20000 \
    "$out/url_list_corpus" fuzz/corpus/url_list
fi
