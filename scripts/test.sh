#!/usr/bin/env bash
# The one test command: installs what is missing, builds with sanitizers,
# starts the test servers on loopback, runs every test and the fuzzers for a
# short time, and stops the servers again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh
# Unformatted sources fail the run at once, before the long build.
scripts/format.sh --check
[ -f build/debug/CMakeCache.txt ] || cmake --preset debug >/dev/null
cmake --build --preset debug -- --quiet

state=$root/build/debug/test-services
trap 'scripts/test-services.sh stop "$state"' EXIT
scripts/test-services.sh start "$state"
# shellcheck disable=SC1091
source "$state/env"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --preset debug -j2

scripts/fuzz.sh
