#!/usr/bin/env bash
# The installation as operators meet it, after scripts/check-package.sh:
# the manual pages against the programs, the package under a real systemd
# in a container (scripts/check-systemd.sh), and the Raspberry Pi builds:
# arm64 packaged with its whole suite run under qemu-user, armhf packaged
# with its suite too. Each step prints how long it took.
#   scripts/check-install.sh [BUILD_DIR]
# GUIDEPOST_SKIP_CROSS=1 leaves out the arm64 and armhf builds. Under CI
# (CI=true) each cross build folder is removed once its packages are in
# dist/ and its suite has passed: together they take gigabytes of disk.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
timed() {
  local start=$SECONDS
  "$@"
  printf '\n== %s: %d s\n' "$*" $((SECONDS - start))
}
timed bash scripts/check-manpages.sh "$build"
timed bash scripts/check-systemd.sh "$build"
if [ "${GUIDEPOST_SKIP_CROSS:-0}" != "1" ]; then
  for arch in arm64 armhf; do
    timed bash scripts/package.sh --test "$arch"
    if [ "${CI:-}" = "true" ]; then rm -rf "build-$arch"; fi
  done
fi
