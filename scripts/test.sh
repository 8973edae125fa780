#!/usr/bin/env bash
# Builds Guidepost and runs every test; fails when one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"
