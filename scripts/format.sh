#!/usr/bin/env bash
# Formats the project's C++ sources with the repository's .clang-format.
#   scripts/format.sh           rewrites every file that is not formatted
#   scripts/format.sh --check   changes nothing, names the files that are not
#                               formatted and fails when there is one
# The files: C++ sources and headers under src tests tools bench fuzz that git
# tracks or would track (new files count before their first commit); the test
# data under tests/data is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "$clang_format not found: scripts/install-deps.sh installs it (Debian package clang-format)" >&2
  exit 1
fi

files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files -z --cached --others --exclude-standard -- src tests tools bench fuzz ':!:tests/data' |
  grep -z -E '\.(cpp|cc|cxx|h|hh|hpp)$' | sort -z -u)
[ ${#files[@]} -gt 0 ] || exit 0

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 "$clang_format" -i
  exit 0
fi

# One run over all files; clang-format names each file it would change in its
# "file:line:col: error:" lines.
report=$(printf '%s\0' "${files[@]}" | xargs -0 "$clang_format" --dry-run --Werror 2>&1) && exit 0
bad=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ -z "$bad" ]; then
  echo "$report" >&2
  echo "clang-format failed" >&2
  exit 1
fi
echo "These files are not formatted (run 'make format'):" >&2
sed 's/^/  /' <<<"$bad" >&2
exit 1
