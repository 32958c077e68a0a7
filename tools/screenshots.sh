#!/usr/bin/env bash
# Remakes the pictures of the user manual (doc/manual/bilder) from the built
# program: a fresh program folder with a new data file, the windows filled with
# sample data, drawn under Xvfb (without it, on Qt's offscreen platform).
# Usage: tools/screenshots.sh [BUILDORDNER]   (default: build/release)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
[ -f "$build/CMakeCache.txt" ] || { echo "Kein Build in $build - bitte zuerst bauen." >&2; exit 1; }
cmake --build "$build" --target notella-screenshots notella-newdb -- -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program="$work/program"
mkdir -p "$program/unterschriften" "$program/Woerterbuecher"
export ASAN_OPTIONS=detect_leaks=0
"$build/bin/notella-newdb" "$program/data.zvd"

out="$root/doc/manual/bilder"
mkdir -p "$out"
shots=("$build/bin/notella-screenshots" "$program" "$out")
if command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" "${shots[@]}"
else
  QT_QPA_PLATFORM=offscreen "${shots[@]}"
fi
ls -l "$out"
