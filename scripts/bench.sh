#!/usr/bin/env bash
# Runs every benchmark of the Release build and prints "name: value unit"
# lines (and "name ratio: x" where a reference ran in the same process).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
state=$root/build/release/bench-services
trap 'scripts/test-services.sh stop "$state"' EXIT
NOTELLA_KEEP_SERVER_DATA=1 scripts/test-services.sh start "$state"
# shellcheck disable=SC1091
source "$state/env"
export QT_QPA_PLATFORM=offscreen
for b in build/release/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  "$b"
done
