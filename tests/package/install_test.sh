#!/usr/bin/env bash
# The amd64 package on a fresh Debian 12: a root made by mmdebstrap from this machine's own
# package sources, the package installed there as a user would (dpkg -i, apt-get -f install),
# then in that root: the system user, the shipped site file's --check, systemd-analyze on the
# units, the gateway as the user toran against the installed cabinet emulator and a mosquitto
# of this test's own, one mbpoll read and one MQTT round trip; dpkg --purge leaves nothing.
#   tests/package/install_test.sh PACKAGE.deb WORK_DIR
set -euo pipefail
deb=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
root=$work/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
in_root() { chroot "$root" "$@"; }
# A program kept running is started by chroot itself, not through in_root: a function started
# with & is a subshell of its own, and killing that would leave the program running. chroot and
# setpriv each hand over their process, so $! is the program's own.
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  umount "$root/proc" 2>/dev/null || true
}
trap cleanup EXIT
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() {  # PORT SECONDS
  local i
  for ((i = 0; i < $2 * 5; i++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}

# --- the root: Debian 12 with apt, as mmdebstrap makes it from the sources apt uses here -------
rm -rf "$root"
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
mmdebstrap --variant=apt --quiet bookworm "$root" "$sources" >"$work/mmdebstrap.log" 2>&1 ||
  { cat "$work/mmdebstrap.log"; echo "install_test: mmdebstrap failed"; exit 1; }
mount -t proc proc "$root/proc"
in_root apt-get update -q >"$work/apt.log" 2>&1

# --- installed as a user does it ----------------------------------------------------------------
cp "$deb" "$root/tmp/"
in_root dpkg -i "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 || true  # its dependencies next
in_root env DEBIAN_FRONTEND=noninteractive apt-get -f install -y -q --no-install-recommends \
  >>"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get -f install"; }
status=$(in_root dpkg-query -W -f='${Status}' toran-gateway 2>/dev/null || true)
[ "$status" = "install ok installed" ] || { tail -20 "$work/apt.log"; echo "install_test: not installed ($status)"; exit 1; }
rm -f "$root/tmp/$(basename "$deb")"

groups=$(in_root id -nG toran 2>&1) || fail "no system user toran: $groups"
[[ " $groups " == *" dialout "* ]] || fail "the user toran is not in dialout: $groups"
in_root dpkg-query --control-show toran-gateway conffiles | grep -qx /etc/toran/site.conf ||
  fail "/etc/toran/site.conf is no conffile"
in_root /usr/sbin/toran_gateway --check /etc/toran/site.conf >"$work/check.txt" 2>&1 ||
  { cat "$work/check.txt"; fail "the shipped site file does not pass --check"; }
# The units as systemd reads them (no man-db in this root: the pages are checked as files).
in_root systemd-analyze verify --man=no /lib/systemd/system/toran-gateway.service \
  /lib/systemd/system/toran-gateway@.service >"$work/verify.txt" 2>&1 || true
[ ! -s "$work/verify.txt" ] || { cat "$work/verify.txt"; fail "systemd-analyze verify"; }
for page in man8/toran_gateway.8 man5/toran-site.conf.5 man1/cabinet_emulator.1 man1/toran_schedule.1; do
  [ -f "$root/usr/share/man/$page.gz" ] || fail "no man page $page"
done
exposure=$(in_root systemd-analyze security --offline=yes /lib/systemd/system/toran-gateway.service |
  sed -n 's/.*Overall exposure level for toran-gateway.service: \([0-9.]*\).*/\1/p')
awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 2.9) }' ||
  fail "systemd-analyze security: exposure '$exposure', above 2.9"

# --- the installed gateway, as the service's user, against the installed emulator ---------------
emulator_port=$(free_port) gateway_port=$(free_port) broker_port=$(free_port)
mkdir -p "$root/srv/site"
printf '[object]\nname = Школа № 5\nnumber = 7\naddress = 07\n' >"$root/srv/site/cabinets.conf"
cat >"$root/srv/site/site.conf" <<EOF
[object]
name = Школа № 5
number = 7
address = 07
poll = 1
link = tcp 127.0.0.1:$emulator_port
[gateway]
listen = 127.0.0.1:$gateway_port
mqtt = mqtt://127.0.0.1:$broker_port
mqtt.topic_prefix = toran/test
EOF
chmod -R a+rX "$root/srv/site"
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$broker_port" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
pids+=($!)
chroot "$root" setpriv --reuid=toran --regid=toran --init-groups /usr/bin/cabinet_emulator \
  /srv/site/cabinets.conf --listen "tcp:127.0.0.1:$emulator_port" </dev/null >"$work/emulator.log" 2>&1 &
pids+=($!)
wait_port "$broker_port" 10 || fail "mosquitto does not listen"
wait_port "$emulator_port" 10 || fail "the installed emulator does not listen"
mosquitto_sub -p "$broker_port" -t 'toran/test/#' -v >"$work/mqtt.txt" 2>&1 &
pids+=($!)
chroot "$root" setpriv --reuid=toran --regid=toran --init-groups /usr/sbin/toran_gateway \
  /srv/site/site.conf </dev/null >"$work/gateway.log" 2>&1 &
pids+=($!)
wait_port "$gateway_port" 10 || fail "the installed gateway does not listen"

# One mbpoll read: unit 1's register 29 (count of replies, address 28 from 0) once it answered.
read_ok=0
for _ in $(seq 50); do
  if mbpoll -m tcp -p "$gateway_port" -a 1 -t 3 -r 1 -c 4 -1 127.0.0.1 >"$work/mbpoll.txt" 2>&1 &&
     grep -q '^\[1\]:' "$work/mbpoll.txt"; then
    read_ok=1
    break
  fi
  sleep 0.2
done
[ $read_ok -eq 1 ] || { cat "$work/mbpoll.txt"; fail "mbpoll read nothing from the installed gateway"; }

# One MQTT round trip: a command in, its answer and the cabinet's new mode out.
for _ in $(seq 50); do grep -q '^toran/test/7/state ' "$work/mqtt.txt" && break; sleep 0.2; done
mosquitto_pub -p "$broker_port" -t toran/test/7/set -m '{"mode": 2, "outputs": [1, 0, 1], "id": "install-1"}'
answered=0
for _ in $(seq 50); do
  if grep -q '^toran/test/7/set/result {"id":"install-1","result":"taken"}' "$work/mqtt.txt" &&
     grep -q '<- request .*mode 2 outputs 1 0 1' "$work/emulator.log"; then
    answered=1
    break
  fi
  sleep 0.2
done
[ $answered -eq 1 ] || { tail -5 "$work/mqtt.txt"; fail "no MQTT round trip through the installed gateway"; }
cleanup
pids=()
mount -t proc proc "$root/proc"

# --- purged: nothing of it is left but its user (Debian keeps a system user) -------------------
rm -rf "$root/srv/site"
files_of_root() {
  find "$root" -xdev \( -path "$root/proc" -o -path "$root/var/lib/apt/lists" \) -prune -o -print |
    sed "s|^$root||" | sort
}
files_of_root >"$work/files_installed.txt"
in_root dpkg-query -L toran-gateway | sort >"$work/files_of_package.txt"
in_root dpkg --purge toran-gateway >>"$work/apt.log" 2>&1 || fail "dpkg --purge"
files_of_root >"$work/files_purged.txt"
# Its own files gone (the folders it shares with others stay), nothing new made by the purge but
# dpkg's and apt's records and logs and the backups of the user database.
kept=$(comm -12 "$work/files_of_package.txt" "$work/files_purged.txt" |
  while read -r f; do [ -d "$root$f" ] && [ -n "$(ls -A "$root$f")" ] || echo "$f"; done)
[ -z "$kept" ] || fail "files of the package left after dpkg --purge: $kept"
made=$(comm -13 "$work/files_installed.txt" "$work/files_purged.txt" |
  grep -Ev '^/var/(log|cache)/|^/var/lib/(dpkg|apt)/|^/etc/(passwd|group|shadow|gshadow)-$' || true)
[ -z "$made" ] || fail "made by dpkg --purge: $made"
traces=$(find "$root" -xdev -path "$root/proc" -prune -o -name '*toran*' -print | sed "s|^$root||")
[ -z "$traces" ] || fail "left after dpkg --purge: $traces"

echo "install test: $failures failure(s)"
[ $failures -eq 0 ]
