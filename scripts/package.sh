#!/usr/bin/env bash
# Builds the Debian package in build/package (Release, installed under /usr)
# and puts notella_VERSION_ARCH.deb into the folder given (default: this one).
# Quiet on success; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root}
build=$root/build/package

if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi
# Build chatter goes to a log, shown only when something fails.
log=$build/package.log
mkdir -p "$build"
{
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOTELLA_TESTS=OFF \
      -DNOTELLA_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
  fi
  # Only what the package holds: no tests, no benchmarks; two jobs at most.
  cmake --build "$build" -j2 -- --quiet
  rm -f "$build"/notella_*.deb
  (cd "$build" && cpack -G DEB)
} >"$log" 2>&1 || { cat "$log" >&2; echo "The package could not be built." >&2; exit 1; }
deb=$(ls "$build"/notella_*.deb)
mkdir -p "$out"
cp "$deb" "$out/"
echo "$out/$(basename "$deb")"
