#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${NOTELLA_FUZZ_SECONDS:-20}
[ -f build/fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -- --quiet
for f in build/fuzz/fuzz/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/${name#fuzz_}
  [ -d "$seeds" ] || seeds=""
  if ! ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="$seconds" -print_final_stats=0 \
      -artifact_prefix="build/fuzz/$name-" "$corpus" $seeds >"build/fuzz/$name.log" 2>&1; then
    tail -n 40 "build/fuzz/$name.log"
    echo "$name: fuzzing found a failure" >&2
    exit 1
  fi
  echo "$name: ran ${seconds}s without a failure"
done
