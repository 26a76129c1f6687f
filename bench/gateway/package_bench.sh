#!/usr/bin/env bash
# The packaged gateway: the arm64 build under qemu's user-mode emulation against the amd64 build
# natively, on the same work (one client reading one unit's 80 input registers over loopback,
# one request after another), as a ratio only to see that nothing is pathological; and the
# installed size of each package.
#   bench/gateway/package_bench.sh DIST_DIR READS_PROGRAM (bench_modbus_reads)
set -euo pipefail
dist=$(realpath "$1")
READS=$2
. "$(dirname "$0")/bench_processes.sh"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A rps
ROUNDS=3 COUNT=3000
for arch in amd64 arm64; do
  mkdir -p "$WORK/$arch"
  dpkg-deb -x "$(ls "$dist"/toran-gateway_*_"$arch".deb)" "$WORK/$arch"
  port=$(free_port)
  printf '[gateway]\nlisten = 127.0.0.1:%s\n[object]\nname = A\nnumber = 1\naddress = 01\npoll = 10\n' \
    "$port" >"$WORK/$arch.conf"
  run=("$WORK/$arch/usr/sbin/toran_gateway")
  [ "$arch" = amd64 ] || run=(qemu-aarch64-static -L / "${run[@]}")
  "${run[@]}" "$WORK/$arch.conf" >/dev/null &
  PIDS+=($!)
  wait_port "$port" 30
  results=()
  for _ in $(seq $ROUNDS); do results+=("$("$READS" --reads "$port" 1 $COUNT | awk '{ print $1 }')"); done
  rps[$arch]=$(printf '%s\n' "${results[@]}" | median)
done
echo "gateway package: reads of 80 input registers of one unit over loopback, one client, medians of $ROUNDS rounds of $COUNT"
printf '    %-40s %10s\n' "" "requests/s"
printf '    %-40s %10s\n' "amd64, native" "${rps[amd64]}"
printf '    %-40s %10s\n' "arm64, under qemu-aarch64-static" "${rps[arm64]}"
awk -v a="${rps[amd64]}" -v b="${rps[arm64]}" 'BEGIN {
  printf "    ratio arm64 under qemu / native: time per request %.2f\n", a / b }'
echo "gateway package: installed size (dpkg's Installed-Size)"
for deb in "$dist"/toran-gateway_*.deb; do
  printf '    %-40s %7s KiB\n' "$(basename "$deb")" "$(dpkg-deb -f "$deb" Installed-Size)"
done
