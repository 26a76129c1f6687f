#!/usr/bin/env bash
# The gateway's Modbus figures, every ratio measured in this one run, all on 127.0.0.1: reads of
# the 80 input registers of one unit, one after another by a libmodbus client: requests per
# second, p50 and p99 latency, against a plain libmodbus server answering from a fixed mapping
# (the floor), in alternating rounds. Its CPU and memory with many cabinets: scale_bench.py.
#   bench/gateway/run.sh BUILD   (a native build without sanitizers: BUILD/tools/gateway/...)
set -euo pipefail
BUILD=$1
GATEWAY=$BUILD/tools/gateway/toran_gateway
READS=$BUILD/bench/gateway/bench_modbus_reads
. "$(dirname "$0")/bench_processes.sh"

# --- reads of one unit's input registers -------------------------------------------------------
plain_port=$(free_port)
gateway_port=$(free_port)
"$READS" --plain-server "$plain_port" >/dev/null &
PIDS+=($!)
printf '[gateway]\nlisten = 127.0.0.1:%s\n[object]\nname = A\nnumber = 1\naddress = 01\npoll = 10\n' \
  "$gateway_port" >"$WORK/one.conf"
"$GATEWAY" "$WORK/one.conf" >/dev/null &
PIDS+=($!)
wait_port "$plain_port"
wait_port "$gateway_port"
sleep 1
ROUNDS=5 COUNT=20000
plain=() gateway=()
for _ in $(seq $ROUNDS); do
  plain+=("$("$READS" --reads "$plain_port" 1 $COUNT)")
  gateway+=("$("$READS" --reads "$gateway_port" 1 $COUNT)")
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column() { local i=$1; shift; printf '%s\n' "$@" | awk -v i="$i" '{ print $i }' | median; }
p_rps=$(column 1 "${plain[@]}") p_50=$(column 2 "${plain[@]}") p_99=$(column 3 "${plain[@]}")
g_rps=$(column 1 "${gateway[@]}") g_50=$(column 2 "${gateway[@]}") g_99=$(column 3 "${gateway[@]}")
echo "gateway: reads of 80 input registers of one unit over loopback, one client, medians of $ROUNDS rounds of $COUNT"
printf '    %-34s %10s %9s %9s\n' "" "requests/s" "p50 us" "p99 us"
printf '    %-34s %10s %9s %9s\n' "plain libmodbus server (the floor)" "$p_rps" "$p_50" "$p_99"
printf '    %-34s %10s %9s %9s\n' "toran_gateway" "$g_rps" "$g_50" "$g_99"
awk -v a="$p_rps" -v b="$g_rps" -v c="$g_50" -v d="$p_50" -v e="$g_99" -v f="$p_99" 'BEGIN {
  printf "    ratios gateway / floor: time per request %.2f, p50 %.2f, p99 %.2f\n", a / b, c / d, e / f }'
