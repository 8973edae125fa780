#!/usr/bin/env bash
# Installs what Guidepost needs on Debian 12 (as root, or through sudo),
# then configures and builds it in build/.
#   scripts/setup.sh [--daemon] [BUILD_DIR] [extra cmake arguments...]
# --daemon, for a small station such as a Raspberry Pi: only what guidepostd
# needs to build and run (no windows, tests, browser, compilers for the
# sanitizers or package checks), built with -DGUIDEPOST_WINDOWS=OFF.
set -euo pipefail
cd "$(dirname "$0")/.."

daemon=0
if [ "${1:-}" = "--daemon" ]; then daemon=1; shift; fi

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite libsqlite3-dev chromium
  libgtest-dev libgmock-dev libbenchmark-dev
  direwolf xplanet-images libicu-dev
  clang libclang-rt-14-dev clang-format
  libsystemd-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n xvfb
  dpkg-dev file lintian desktop-file-utils appstream systemd man-db
)

daemon_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite libsqlite3-dev
  xplanet-images libicu-dev libsystemd-dev
)
install_options=()
cmake_options=()
if [ $daemon -eq 1 ]; then
  packages=("${daemon_packages[@]}")
  install_options=(--no-install-recommends)
  cmake_options=(-DGUIDEPOST_WINDOWS=OFF -DGUIDEPOST_TESTS=OFF -DGUIDEPOST_BENCH=OFF)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -o DPkg::Lock::Timeout=300
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -o DPkg::Lock::Timeout=300 \
    "${install_options[@]}" "${missing[@]}"
fi

build="${1:-build}"
shift || true
cmake -S . -B "$build" -G Ninja "${cmake_options[@]}" "$@"
cmake --build "$build" -j "$(nproc)"
