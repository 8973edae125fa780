#!/usr/bin/env bash
# Runs the installed guidepostd under a real systemd: a Debian 12 root
# (debootstrap from the mirror apt uses here) booted with systemd-nspawn,
# without network but its own loopback, where the package is installed,
# enabled and started, answers a query over KISS from a stand-in TNC
# (scripts/kiss-standin.py), is reloaded, is restarted by the watchdog when
# it hangs (SIGSTOP, with a short WatchdogSec= drop-in), is upgraded to a
# newer package while it runs, withdraws its objects when stopped, and
# leaves nothing once purged. Skipped, with a message, where no root can be
# made or the container cannot boot.
#   scripts/check-systemd.sh [BUILD_DIR]   (the folder cpack wrote the packages to)
# Needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
work="$build/nspawn"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
step() { printf '\n== %s\n' "$*"; }
skip() { echo "check-systemd: skipped: $*"; exit 0; }
started=$(date +%s)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/guidepostd_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "check-systemd: $deb was not built (cpack -G DEB)" >&2; exit 1; }

step "Tools"
need=()
command -v debootstrap >/dev/null || need+=(debootstrap)
command -v systemd-nspawn >/dev/null || need+=(systemd-container)
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -o DPkg::Lock::Timeout=300 \
    --no-install-recommends "${need[@]}" >/dev/null ||
    skip "cannot install ${need[*]}"
fi

step "A Debian 12 root"
# The Debian mirror apt is configured with (deb822 or one-line sources).
mirror=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
  sed -n -E -e 's#^URIs:[[:space:]]*(\S+/debian)/?$#\1#p' \
    -e 's#^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?(\S+/debian)/?[[:space:]]+bookworm[[:space:]].*#\2#p' |
  head -n 1)
[ -n "$mirror" ] || skip "apt's sources name no Debian mirror for bookworm"
base="$work/base"
if [ ! -f "$base/.complete" ]; then
  $sudo rm -rf "$base"
  mkdir -p "$work"
  echo "debootstrap from $mirror"
  $sudo debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,python3-minimal \
    bookworm "$base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    skip "no container root can be made from $mirror (see $work/debootstrap.log)"
  $sudo touch "$base/.complete"
fi
root="$work/root"
$sudo rm -rf "$root"
$sudo cp -a "$base" "$root"

# The package's dependencies, installed in the root while it has the
# network; the package itself is installed later under systemd.
newer="${version}+upgrade1"
$sudo cp "$deb" "$root/root/guidepostd.deb"
pkg=$(mktemp -d)
dpkg-deb -R "$deb" "$pkg/p"
sed -i "s/^Version: .*/Version: $newer/" "$pkg/p/DEBIAN/control"
dpkg-deb --root-owner-group -b "$pkg/p" "$pkg/newer.deb" >/dev/null
$sudo cp "$pkg/newer.deb" "$root/root/guidepostd-newer.deb"
rm -rf "$pkg"
$sudo cp scripts/kiss-standin.py "$root/root/kiss-standin.py"
$sudo mount -t proc proc "$root/proc"
deps_ok=1
$sudo chroot "$root" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends /root/guidepostd.deb && apt-get purge -y -qq guidepostd' \
  >"$work/deps.log" 2>&1 || deps_ok=0
$sudo umount "$root/proc"
[ $deps_ok -eq 1 ] || skip "the package's dependencies cannot be installed in the root (see $work/deps.log)"

step "Booting it"
$sudo systemd-nspawn -q -D "$root" -b --register=no --keep-unit --private-network \
  --console=read-only >"$work/boot.log" 2>&1 &
nspawn=$!
leader=""
for _ in $(seq 1 100); do
  leader=$(pgrep -P "$nspawn" 2>/dev/null | head -n 1 || true)
  [ -z "$leader" ] || leader=$(pgrep -P "$leader" -x systemd 2>/dev/null | head -n 1 || echo "$leader")
  if [ -n "$leader" ] && $sudo nsenter -t "$leader" -a systemctl is-system-running --wait >/dev/null 2>&1; then
    break
  fi
  kill -0 "$nspawn" 2>/dev/null || break
  leader=""
  sleep 0.2
done
inside() { $sudo nsenter -t "$leader" -a "$@"; }
finish() {
  if [ -n "$leader" ]; then inside systemctl poweroff >/dev/null 2>&1 || true; fi
  for _ in $(seq 1 50); do kill -0 "$nspawn" 2>/dev/null || break; sleep 0.2; done
  kill "$nspawn" 2>/dev/null || true
}
trap finish EXIT
if [ -z "$leader" ]; then
  tail -n 5 "$work/boot.log"
  skip "the container does not boot here (see $work/boot.log)"
fi
echo "systemd $(inside systemctl --version | head -n 1 | cut -d' ' -f2) is running in the container"

fail() {
  printf 'check-systemd: %s\n' "$*" >&2
  inside journalctl -u guidepostd --no-pager -n 40 >&2 || true
  exit 1
}
prop() { inside systemctl show -p "$1" --value guidepostd.service; }
# waits up to $1 seconds for the command after it to succeed
wait_for() {
  local t=$(($1 * 5))
  shift
  for _ in $(seq 1 "$t"); do "$@" && return 0; sleep 0.2; done
  return 1
}
kiss_has() { inside grep -q -E "$1" /root/kiss.log; }
# journald writes a moment after systemd acts: the journal is asked again
journal_has() { inside sh -c "journalctl -u guidepostd --no-pager -q | grep -q -i -E '$1'"; }
# the stand-in's frames since its last connection
last_connection() { inside sh -c "awk '/^# connection/{s=\"\"} {s=s \$0 \"\\n\"} END{printf \"%s\", s}' /root/kiss.log"; }

step "Installing, enabling, starting"
inside dpkg -i /root/guidepostd.deb >/dev/null
[ "$(inside systemctl is-enabled guidepostd 2>/dev/null || true)" = disabled ] || fail "installing enabled the service"
[ "$(prop ActiveState)" = inactive ] || fail "installing started the service"
state=/var/lib/guidepost
inside sh -c "printf '[STATION]\r\nCALLSIGN=DL0GP-10\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n[PORTS]\r\nPORT1=kiss-tcp:127.0.0.1:8001\r\n' > $state/station.ini.new &&
  install -d -o guidepost -g guidepost -m 0700 $state/station &&
  install -o guidepost -g guidepost -m 0600 $state/station.ini.new $state/station/uiview32.ini &&
  rm $state/station.ini.new"
inside sh -c 'python3 /root/kiss-standin.py 8001 /root/kiss.log DL1ABC-7 DL0GP-10 "?TIME" </dev/null >/root/kiss.err 2>&1 &'
wait_for 10 inside test -f /root/kiss.log || true
t0=$(date +%s%N)
inside systemctl enable --now guidepostd >/dev/null 2>&1 || fail "systemctl enable --now"
echo "enable --now returned in $((($(date +%s%N) - t0) / 1000000)) ms (after READY=1)"
[ "$(prop ActiveState)" = active ] || fail "not active after enable --now"
[ "$(inside systemctl is-enabled guidepostd)" = enabled ] || fail "not enabled"
port_status() { prop StatusText | grep -q 'port 1 (kiss-tcp:127.0.0.1:8001): '; }
wait_for 15 port_status || true
status=$(prop StatusText)
echo "Status: $status"
echo "$status" | grep -q 'port 1 (kiss-tcp:127.0.0.1:8001)' || fail "the status does not show the port: $status"

step "A query over KISS answered"
wait_for 20 kiss_has ':DL1ABC-7 :ack1$' || fail "no ack to the query: $(inside cat /root/kiss.log)"
wait_for 20 kiss_has ':DL1ABC-7 :[0-9]{2}:[0-9]{2}:[0-9]{2}' || fail "no answer to ?TIME: $(inside cat /root/kiss.log)"
inside grep -E 'DL1ABC-7 :|GUIDEPOST' /root/kiss.log | head -n 4

step "Reload"
pid=$(prop MainPID)
inside systemctl reload guidepostd || fail "systemctl reload"
[ "$(prop MainPID)" = "$pid" ] && [ "$(prop ActiveState)" = active ] || fail "reload changed the process"
wait_for 10 journal_has 'reload' || fail "the journal does not show the reload"

step "The watchdog restarting a hung program"
inside mkdir -p /etc/systemd/system/guidepostd.service.d
inside sh -c 'printf "[Service]\nWatchdogSec=3s\nTimeoutAbortSec=3s\nRestartSec=1s\n" > /etc/systemd/system/guidepostd.service.d/watchdog.conf'
inside systemctl daemon-reload
inside systemctl restart guidepostd || fail "restart with the watchdog drop-in"
pid=$(prop MainPID)
restarts=$(prop NRestarts)
t0=$(date +%s)
inside sh -c "kill -STOP $pid"
restarted() {
  local p
  p=$(prop MainPID)
  [ "$p" != 0 ] && [ "$p" != "$1" ] && [ "$(prop ActiveState)" = active ]
}
wait_for 30 restarted "$pid" ||
  fail "the watchdog did not restart the stopped program"
echo "Restarted after $(($(date +%s) - t0)) s: process $pid, then $(prop MainPID); restarts $restarts -> $(prop NRestarts)"
wait_for 10 journal_has 'Watchdog timeout' || fail "the journal does not show the watchdog"

step "Upgrading while it runs"
inside sh -c "printf '\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n' > $state/guidepost.obj && chown guidepost:guidepost $state/guidepost.obj"
inside systemctl reload guidepostd
sums() { inside sh -c "cd $state && sha256sum guidepost.obj guidepost.ini station/uiview32.ini"; }
before=$(sums)
pid=$(prop MainPID)
inside dpkg -i /root/guidepostd-newer.deb >/dev/null || fail "the upgrade failed"
[ "$(inside dpkg-query -W -f='${Version}' guidepostd)" = "$newer" ] || fail "the upgrade is not installed"
active() { [ "$(prop ActiveState)" = active ]; }
wait_for 10 active || fail "not active after the upgrade"
[ "$(prop MainPID)" != "$pid" ] || fail "the upgrade did not restart the service"
[ "$(inside systemctl is-enabled guidepostd)" = enabled ] || fail "the upgrade lost the enabling"
[ "$(sums)" = "$before" ] || fail "the upgrade changed $state"
echo "Upgraded to $newer: process $pid, then $(prop MainPID); $state kept"

step "Stopping sends the withdrawals"
answered_again() { last_connection | grep -q ':DL1ABC-7 :ack'; }
wait_for 20 answered_again || fail "the restarted service did not answer"
inside systemctl stop guidepostd
[ "$(prop ActiveState)" = inactive ] || fail "not inactive after stop ($(prop ActiveState))"
[ "$(prop ExecMainStatus)" = 0 ] || fail "the program ended with status $(prop ExecMainStatus)"
withdrawn() { last_connection | grep -q ';GUIDEPOST_'; }
wait_for 5 withdrawn ||
  fail "no withdrawal of the service object at the stop: $(last_connection)"
last_connection | grep ';GUIDEPOST_' | tail -n 1

step "Purging leaves nothing"
inside rm -r /etc/systemd/system/guidepostd.service.d
inside apt-get purge -y -qq guidepostd >/dev/null 2>&1 || fail "apt-get purge"
inside test ! -e "$state" || fail "$state is left"
left=$(inside find /etc/systemd /run/systemd/system /var/lib/systemd -name 'guidepostd*' 2>/dev/null || true)
[ -z "$left" ] || fail "left after the purge: $left"
[ "$(prop LoadState)" = not-found ] || fail "systemd still knows the unit: $(prop LoadState)"
! inside sh -c 'grep -qx guidepostd /proc/[0-9]*/comm' || fail "guidepostd still runs"

echo "check-systemd: all checks passed in $(($(date +%s) - started)) s"
