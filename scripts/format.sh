#!/usr/bin/env bash
# Formats every C++ file of src/, tests/, bench/ and fuzz/ as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) \
  -not -path 'fuzz/corpus/*' -not -path 'tests/reliability/regressions/*' -print0 \
  | xargs -0 clang-format -i
