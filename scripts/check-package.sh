#!/usr/bin/env bash
# Builds the Debian packages of a build folder and checks them as a user
# meets them: the desktop entry, metainfo, manual pages and packages are
# validated; the packages are installed on this machine, guidepostd answers
# a query as its service user in /var/lib/guidepost the way the unit starts
# it, the web console's password set as the README says reaches the file
# the service reads, an upgrade to a newer package keeps the service's data
# and its enabling, removal and purge leave nothing behind (the unit's
# links included), and a purged package installed again enables nothing.
#   scripts/check-package.sh [BUILD_DIR]
# Needs root (or sudo): it installs and purges guidepostd and guidepost. A
# guidepost installed before the check is left alone (the check stops) unless
# CI=true or GUIDEPOST_PURGE_INSTALLED=1.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
log="$build/check-package-daemon.log"
pkg=packaging
state=/var/lib/guidepost
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The packages dpkg still knows (installed, or removed with files left).
known() {
  for p in guidepostd guidepost; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q -v 'not-installed'; then echo "$p"; fi
  done
}
step() { printf '\n== %s\n' "$*"; }
fail() { printf 'check-package: %s\n' "$*" >&2; exit 1; }

step "Building the packages"
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack failed"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
debs=("$build/guidepostd_${version}_${arch}.deb" "$build/guidepost_${version}_${arch}.deb")
for d in "${debs[@]}"; do [ -f "$d" ] || fail "$d was not built"; done
if dpkg-deb -f "${debs[0]}" Depends | grep -q -E 'libqt6(gui|widgets)'; then
  fail "guidepostd depends on Qt Gui or Widgets"
fi

step "Desktop entry, metainfo, manual pages"
desktop-file-validate "$pkg/guidepost.desktop"
appstreamcli validate --no-net "$pkg"/*.metainfo.xml
for page in "$pkg/guidepost.1" "$pkg/guidepostd.1"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

step "lintian"
lintian --fail-on error,warning "${debs[@]}" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error,warning "${debs[@]}" >/dev/null 2>&1 || fail "lintian found errors or warnings"

step "Installing"
mapfile -t old < <(known)
# Packages installed before this check are someone's installation, with its
# state folder: purged only under CI or when asked.
if [ ${#old[@]} -gt 0 ] || [ -e "$state" ]; then
  if [ "${CI:-}" != "true" ] && [ "${GUIDEPOST_PURGE_INSTALLED:-0}" != "1" ]; then
    fail "${old[*]:-$state} already installed here; GUIDEPOST_PURGE_INSTALLED=1 purges it (and $state) first"
  fi
  [ ${#old[@]} -eq 0 ] || $sudo apt-get purge -y -o DPkg::Lock::Timeout=300 "${old[@]}" >/dev/null
fi
[ ! -e "$state" ] || fail "$state exists before the package is installed"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -o DPkg::Lock::Timeout=300 \
  "$(realpath "${debs[0]}")" "$(realpath "${debs[1]}")" >/dev/null
files=$(dpkg -L guidepostd guidepost | sort -u)

[ "$(stat -c '%U:%G %a' "$state")" = "guidepost:guidepost 750" ] ||
  fail "$state is not the service user's, mode 0750: $(stat -c '%U:%G %a' "$state")"
[ "$(/usr/bin/guidepostd --version)" = "UI-Guidepost V$version" ] || fail "guidepostd --version"
[ "$(/usr/bin/guidepost --version)" = "UI-Guidepost V$version" ] || fail "guidepost --version"
getent passwd guidepost | grep -q ":$state:" || fail "the user guidepost has not $state as home"
id -nG guidepost | grep -qw dialout || fail "the user guidepost is not in dialout"
man -w guidepostd >/dev/null && man -w guidepost >/dev/null
unit=/usr/lib/systemd/system/guidepostd.service
systemd-analyze verify "$unit"
if systemd-analyze security --help 2>/dev/null | grep -q -- '--offline'; then
  systemd-analyze security --offline=yes "$unit" | tail -n 1
fi
# Nothing enabled or started by the package.
[ -z "$(find /etc/systemd -name 'guidepostd*' 2>/dev/null)" ] || fail "the package enabled the service"

step "The service's program, as its unit starts it, answering over stdio"
# systemd makes the state folder (StateDirectory=, mode 0750) and runs
# ExecStart as User=/Group= with the user's groups, no new privileges, no
# capabilities and the umask of the unit. CI has no running systemd.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_start" = /usr/bin/guidepostd ] || fail "unexpected ExecStart=$exec_start"
$sudo install -d -o guidepost -g guidepost -m 0750 "$state"
reply=$(cd "$state" && printf 'DL1ABC-7>APRS::NOCALL   :?TIME{1\n' |
  $sudo setpriv --reuid=guidepost --regid=guidepost --init-groups --no-new-privs \
    --inh-caps=-all --bounding-set=-all \
    env -i HOME="$state" USER=guidepost LOGNAME=guidepost PATH=/usr/bin:/bin \
      STATE_DIRECTORY="$state" QT_ENABLE_REGEXP_JIT=0 \
      sh -c "umask 0077; exec $exec_start --port stdio" 2>"$log") ||
  fail "guidepostd failed: $(cat "$log")"
echo "$reply"
echo "$reply" | grep -q '::DL1ABC-7 :ack1$' || fail "no ack for the query"
echo "$reply" | grep -q -E '::DL1ABC-7 :[0-9]{2}:[0-9]{2}:[0-9]{2}' || fail "no answer to ?TIME"
echo "$reply" | grep -q ';GUIDEPOST_' || fail "the service object was not withdrawn at the end of input"
for f in guidepost.ini station/uiview32.ini station/Guidepost.XTR; do
  $sudo test -f "$state/$f" || fail "$state/$f was not made"
done
$sudo grep -q '"/usr/bin/guidepostd"' "$state/station/Guidepost.XTR" || fail "registration"
stray=$($sudo find / -xdev \( -path /proc -o -path /sys -o -path "$state" \) -prune -o \
  -user guidepost -print 2>/dev/null; $sudo find /tmp /var/tmp /dev/shm -user guidepost -print 2>/dev/null)
[ -z "$stray" ] || fail "guidepostd wrote outside $state: $stray"

step "The web console's password, set for the service"
# As the README says (runuser as root, sudo -u otherwise): the file the
# service reads, named in what the program says. Then once more as systemd
# runs it, with STATE_DIRECTORY and an empty environment.
ini="$state/station/uiview32.ini"
said=$(echo 'first-password-1' | $sudo runuser -u guidepost -- /usr/bin/guidepostd --set-web-password 2>&1) ||
  fail "--set-web-password as guidepost: $said"
echo "$said"
[ "$said" = "The web console password is set in $ini." ] || fail "it did not name $ini: $said"
hash1=$($sudo sed -n 's/^PASSWORD=//p' "$ini")
[ -n "$hash1" ] || fail "no PASSWORD= in $ini"
said=$(cd "$state" && echo 'second-password-2' | $sudo setpriv --reuid=guidepost --regid=guidepost \
  --init-groups env -i STATE_DIRECTORY="$state" PATH=/usr/bin:/bin /usr/bin/guidepostd --set-web-password 2>&1) ||
  fail "--set-web-password with STATE_DIRECTORY: $said"
[ "$said" = "The web console password is set in $ini." ] || fail "it did not name $ini: $said"
hash2=$($sudo sed -n 's/^PASSWORD=//p' "$ini")
[ -n "$hash2" ] && [ "$hash2" != "$hash1" ] || fail "the second password did not reach $ini"
$sudo test ! -e "$state/.local" || fail "a password run wrote into $state/.local"
[ "$($sudo stat -c '%U %a' "$ini")" = "guidepost 600" ] || fail "$ini is not the service user's, 0600"

step "Upgrading to a newer package"
# The same program under a higher version, as an upgrade brings it. The
# enabling, the settings, the objects, the history and the password stay.
$sudo systemctl enable guidepostd.service 2>/dev/null || fail "systemctl enable"
wants=/etc/systemd/system/multi-user.target.wants/guidepostd.service
[ -L "$wants" ] || fail "enabling made no $wants"
echo '"SHOP","Open 9-18","5241.00N","00230.00W"' | $sudo tee "$state/guidepost.obj" >/dev/null
$sudo runuser -u guidepost -- sh -c "printf 'SQLite stand-in' > $state/guidepost.db"
before=$($sudo find "$state" -type f -exec sha256sum {} + | sort)
newer="${version}+upgrade1"
work=$(mktemp -d)
dpkg-deb -R "${debs[0]}" "$work/pkg"
sed -i "s/^Version: .*/Version: $newer/" "$work/pkg/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/pkg" "$work/guidepostd_${newer}_${arch}.deb" >/dev/null
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -o DPkg::Lock::Timeout=300 \
  "$work/guidepostd_${newer}_${arch}.deb" >/dev/null
rm -rf "$work"
[ "$(dpkg-query -W -f='${Version}' guidepostd)" = "$newer" ] || fail "the upgrade was not installed"
after=$($sudo find "$state" -type f -exec sha256sum {} + | sort)
[ "$before" = "$after" ] || fail "the upgrade changed $state: $(diff <(echo "$before") <(echo "$after"))"
[ -L "$wants" ] || fail "the upgrade lost the enabling"

step "Removing"
$sudo apt-get remove -y -o DPkg::Lock::Timeout=300 guidepostd guidepost >/dev/null
while IFS= read -r f; do
  if [ -e "$f" ] && [ ! -d "$f" ]; then fail "$f is left after removal"; fi
done <<<"$files"
$sudo test -f "$state/guidepost.ini" || fail "removal took $state with it"
[ -L "$wants" ] || fail "removal dropped the operator's enabling"

step "Purging"
# guidepostd stays known to dpkg until then (its postrm does the purge).
mapfile -t left < <(known)
[ ${#left[@]} -eq 0 ] || $sudo apt-get purge -y -o DPkg::Lock::Timeout=300 "${left[@]}" >/dev/null
[ ! -e "$state" ] || fail "$state is left after the purge"
[ -z "$(known)" ] || fail "$(known) still known to dpkg after the purge"
left=$(find /etc/systemd /var/lib/systemd/deb-systemd-helper-enabled \
  /var/lib/systemd/deb-systemd-helper-masked -name 'guidepostd*' 2>/dev/null || true)
[ -z "$left" ] || fail "the purge left the unit's links: $left"

step "Installing again after the purge"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -o DPkg::Lock::Timeout=300 \
  "$(realpath "${debs[0]}")" >/dev/null
[ -z "$(find /etc/systemd -name 'guidepostd*' 2>/dev/null)" ] || fail "the new install came up enabled"
$sudo apt-get purge -y -o DPkg::Lock::Timeout=300 guidepostd >/dev/null
[ ! -e "$state" ] && [ -z "$(known)" ] || fail "the second purge left guidepostd behind"
echo "check-package: all checks passed"
