#!/usr/bin/env bash
# The ARM packages' gateway and emulator, as they ship, under qemu's user-mode emulation: the
# gateway's Modbus and MQTT end-to-end tests against them, all four at once. This machine has no
# binfmt_misc, so each program runs through a small wrapper that calls qemu explicitly, with the
# architecture's libraries from this machine's multiarch folders (-L /).
#   tests/package/qemu_test.sh DIST_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(realpath "$1")
mkdir -p "$2"
work=$(realpath "$2")
declare -A qemu=([arm64]=qemu-aarch64-static [armhf]=qemu-arm-static)

pids=() names=()
for arch in arm64 armhf; do
  debs=("$dist"/toran-gateway_*_"$arch".deb)
  [ -f "${debs[0]}" ] || { echo "qemu_test: no $arch package in $dist"; exit 1; }
  tree=$work/$arch
  rm -rf "$tree"
  mkdir -p "$tree/bin"
  dpkg-deb -x "${debs[0]}" "$tree/package"
  for program in usr/sbin/toran_gateway usr/bin/cabinet_emulator usr/bin/toran_schedule; do
    printf '#!/bin/sh\nexec %s -L / %s "$@"\n' "${qemu[$arch]}" "$tree/package/$program" \
      >"$tree/bin/$(basename "$program")"
    chmod +x "$tree/bin/$(basename "$program")"
  done
  bin=$tree/bin
  TORAN_LANGUAGE=en /usr/bin/python3 "$root/tests/end_to_end/gateway_test.py" "$bin/toran_gateway" \
    "$bin/cabinet_emulator" "$bin/toran_schedule" "$tree/modbus" >"$tree/modbus.log" 2>&1 &
  pids+=($!) names+=("$arch modbus")
  TORAN_LANGUAGE=en /usr/bin/python3 "$root/tests/end_to_end/mqtt_test.py" "$bin/toran_gateway" \
    "$bin/cabinet_emulator" "$tree/mqtt" >"$tree/mqtt.log" 2>&1 &
  pids+=($!) names+=("$arch mqtt")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "qemu_test: ${names[$i]}: passed"
  else
    log="$work/${names[$i]/ //}.log"
    tail -30 "$log"
    echo "qemu_test: ${names[$i]}: FAILED (all of it: $log)"
    failed=1
  fi
done
exit $failed
