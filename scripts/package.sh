#!/usr/bin/env bash
# Builds the Debian packages guidepostd and guidepost for one architecture
# of Debian 12 and writes them into dist/, checked by lintian.
#   scripts/package.sh [--test] [ARCH]
# ARCH is amd64, arm64 or armhf (default: this machine's). A foreign one is
# cross-compiled with Debian's multiarch: crossbuild-essential-ARCH and the
# :ARCH development packages, with the toolchain file of cmake/toolchains;
# programs the build runs (the icon tool) run under qemu-user. The script
# installs what it needs (as root, or through sudo), adding ARCH to dpkg's
# architectures. The package's dependencies come from dpkg-shlibdeps for
# ARCH. --test also builds the tests and runs them: a foreign build's under
# qemu-user, with binfmt_misc registered so that the tests can start the
# cross-built guidepostd as a process. GUIDEPOST_CTEST_ARGS passes further
# arguments to ctest (-L, -E, -j).
set -euo pipefail
cd "$(dirname "$0")/.."

test=0
if [ "${1:-}" = "--test" ]; then test=1; shift; fi
native=$(dpkg --print-architecture)
arch="${1:-$native}"
case "$arch" in
  amd64 | arm64 | armhf) ;;
  *) echo "package.sh: unknown architecture '$arch' (amd64, arm64, armhf)" >&2; exit 2 ;;
esac
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 "$@"; }
step() { printf '\n== %s\n' "$*"; }

# The target's libraries, and the build machine's tools.
target_dev=(qt6-base-dev qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-sqlite libsqlite3-dev libgl-dev libxkbcommon-dev libicu-dev libsystemd-dev)
[ $test -eq 0 ] || target_dev+=(libgtest-dev libgmock-dev)
host=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
  xplanet-images dpkg-dev file lintian gzip)
if [ "$arch" = "$native" ]; then
  packages=("${host[@]}" "${target_dev[@]}")
else
  packages=("${host[@]}" "crossbuild-essential-$arch" qemu-user-static)
  for p in "${target_dev[@]}"; do packages+=("$p:$arch"); done
fi

step "Packages for $arch"
foreign_added=0
if [ "$arch" != "$native" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  echo "Adding the architecture $arch to dpkg"
  $sudo dpkg --add-architecture "$arch"
  foreign_added=1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ $foreign_added -eq 1 ] || [ -z "$(find /var/lib/apt/lists -name "*_binary-${arch}_Packages*" -print -quit 2>/dev/null)" ]; then
    apt_get update
  fi
  apt_get install -y --no-install-recommends "${missing[@]}" || { apt_get update && apt_get install -y --no-install-recommends "${missing[@]}"; }
fi

# Programs of the target, started by the tests (QProcess), reach qemu
# through binfmt_misc.
register_binfmt() {
  local cpu=$1 conf=/usr/lib/binfmt.d/qemu-$1.conf
  local fs=/proc/sys/fs/binfmt_misc
  if [ ! -e "$fs/register" ]; then
    $sudo mount -t binfmt_misc binfmt_misc "$fs" 2>/dev/null || true
  fi
  [ -e "$fs/register" ] || { echo "package.sh: binfmt_misc cannot be mounted here" >&2; return 1; }
  if [ ! -e "$fs/qemu-$cpu" ]; then
    [ -f "$conf" ] || { echo "package.sh: $conf missing (qemu-user-static)" >&2; return 1; }
    grep -v '^#' "$conf" | $sudo tee "$fs/register" >/dev/null
  fi
  grep -qx enabled "$fs/qemu-$cpu"
}

build="build-$arch"
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGUIDEPOST_BENCH=OFF -DGUIDEPOST_WERROR=ON)
if [ $test -eq 1 ]; then config+=(-DGUIDEPOST_TESTS=ON); else config+=(-DGUIDEPOST_TESTS=OFF); fi
if [ "$arch" != "$native" ]; then
  config+=("-DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/toolchains/$arch.cmake")
  case "$arch" in arm64) cpu=aarch64 ;; armhf) cpu=arm ;; esac
  # The build runs its tool through the emulator itself; the tests need more.
  [ $test -eq 0 ] || register_binfmt "$cpu"
fi
if command -v ccache >/dev/null; then config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
jobs="${GUIDEPOST_JOBS:-$(nproc)}"

step "Building for $arch in $build/"
start=$(date +%s)
cmake -S . -B "$build" -G Ninja "${config[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
echo "Built in $(($(date +%s) - start)) s"

step "Packaging"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -f "$build"/guidepost*_"$arch".deb
(cd "$build" && DEB_HOST_ARCH="$arch" cpack -G DEB >cpack.log 2>&1) ||
  { cat "$build/cpack.log"; echo "package.sh: cpack failed" >&2; exit 1; }
mkdir -p dist
debs=()
for name in guidepostd guidepost; do
  deb="$build/${name}_${version}_${arch}.deb"
  [ -f "$deb" ] || { echo "package.sh: $deb was not built" >&2; exit 1; }
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || { echo "package.sh: $deb is not for $arch" >&2; exit 1; }
  cp "$deb" dist/
  debs+=("dist/$(basename "$deb")")
done
if dpkg-deb -f "${debs[0]}" Depends | grep -q -E 'libqt6(gui|widgets)'; then
  echo "package.sh: guidepostd depends on Qt Gui or Widgets" >&2; exit 1
fi
lintian --fail-on error,warning "${debs[@]}" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error,warning "${debs[@]}" >/dev/null 2>&1 ||
  { echo "package.sh: lintian found errors or warnings" >&2; exit 1; }
for d in "${debs[@]}"; do
  printf '%s  %s KB  Depends: %s\n' "$d" "$(($(stat -c %s "$d") / 1024))" "$(dpkg-deb -f "$d" Depends)"
done

if [ $test -eq 1 ]; then
  step "Tests for $arch"
  # Left out under emulation, where they measure the emulator (TESTING.md):
  # the login slow-down is timed against a PBKDF2 hash that takes qemu many
  # times longer, and the full-disk start sends SIGTERM into a process that
  # is already exiting, which emulation makes slow enough to be hit.
  exclude=()
  if [ "$arch" != "$native" ]; then
    exclude=(-E 'WebServer\.LoginCookieIsHttpOnlyStrictAndFailuresSlowDown|Unattended\.RegistrationRefusedByTheStationFolderIsMadeByTheNextStart')
  fi
  start=$(date +%s)
  # shellcheck disable=SC2086
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "${exclude[@]}" ${GUIDEPOST_CTEST_ARGS:-}
  echo "Tests for $arch ran in $(($(date +%s) - start)) s"
fi
