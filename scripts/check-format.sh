#!/usr/bin/env bash
# Fails when a C++ file of src/, tests/, bench/ or fuzz/ is not formatted as
# .clang-format says (Debian's clang-format). scripts/format.sh applies it.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) \
  -not -path 'fuzz/corpus/*' -not -path 'tests/reliability/regressions/*' | sort)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if clang-format --dry-run --Werror "${files[@]}" 2> "$log"; then
  echo "Format: every file as .clang-format says."
else
  grep -E '^[^ ].*: (error|warning):' "$log" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
  echo "Run bash scripts/format.sh to format them." >&2
  exit 1
fi
