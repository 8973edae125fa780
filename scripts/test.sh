#!/usr/bin/env bash
# Checks that includes only run down the floors, builds Guidepost, checks
# the C++ files' format against .clang-format, and runs every test, then builds it again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test under
# them; fails when one fails. GUIDEPOST_SKIP_SANITIZERS=1 runs the plain
# build only. scripts/setup.sh installs only the build packages that are
# missing. After the plain build's tests, scripts/check-package.sh builds,
# installs and purges the Debian packages (as root, or through sudo) only
# when asked: under CI (CI=true) or with GUIDEPOST_CHECK_PACKAGE=1, and then
# scripts/check-install.sh (manual pages, the service under a real systemd,
# the arm64 and armhf packages with their suites under qemu);
# GUIDEPOST_SKIP_PACKAGE=1 skips both even then.
set -euo pipefail
cd "$(dirname "$0")/.."
# The plain, sanitizer and (under CI) cross builds need about 8 GB of disk.
df -h . | awk 'NR == 2 { print "Disk free here: " $4 }'
bash scripts/check-floors.sh
bash scripts/setup.sh build -DGUIDEPOST_WERROR=ON
bash scripts/check-format.sh
bash scripts/check-translations.sh
bash scripts/lint-js.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

if [ "${GUIDEPOST_SKIP_PACKAGE:-0}" = "1" ]; then
  :
elif [ "${CI:-}" = "true" ] || [ "${GUIDEPOST_CHECK_PACKAGE:-0}" = "1" ]; then
  bash scripts/check-package.sh build
  bash scripts/check-install.sh build
else
  echo "Package check skipped: GUIDEPOST_CHECK_PACKAGE=1 installs and purges the packages"
fi

if [ "${GUIDEPOST_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake --preset asan
  cmake --build --preset asan -j "$(nproc)"
  ctest --preset asan -j "$(nproc)"
fi
