#!/usr/bin/env bash
# The gateway's figures, every ratio measured in this one run, all on 127.0.0.1:
#  1. reads of the 80 input registers of one unit, one after another by a libmodbus client:
#     requests per second, p50 and p99 latency, against a plain libmodbus server answering from
#     a fixed mapping (the floor), in alternating rounds;
#  2. the gateway's CPU with 1,000 cabinets on emulated TCP lines (ten cabinet emulators of 100
#     each), polled every 10 s, and its memory per cabinet (1,000 cabinets against 10).
#   bench/gateway/run.sh BUILD   (a native build without sanitizers: BUILD/tools/gateway/...)
set -euo pipefail
BUILD=$1
GATEWAY=$BUILD/tools/gateway/toran_gateway
EMULATOR=$BUILD/tools/cabinet_emulator/cabinet_emulator
READS=$BUILD/bench/gateway/bench_modbus_reads
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done; return 1; }
# CPU seconds (user and system) and resident kB of a process.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

# --- 1. reads of one unit's input registers ----------------------------------------------------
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

# --- 2. 1,000 cabinets on ten emulated TCP lines, polled every 10 s ----------------------------
site() {  # site FILE LINES PER_LINE: the gateway's configuration, the emulators' beside it
  local file=$1 lines=$2 per=$3 n=0 port
  printf '[gateway]\nlisten = 127.0.0.1:%s\n' "$(free_port)" >"$file"
  : >"$file.objects"
  for l in $(seq "$lines"); do
    port=$(free_port)
    echo "$port" >"$file.port$l"
    : >"$file.line$l"
    for _ in $(seq "$per"); do
      n=$((n + 1))
      printf '[object]\nname = C%d\nnumber = %d\naddress = %d\n' "$n" "$n" "$n" >>"$file.line$l"
      printf '[object]\nname = C%d\nnumber = %d\naddress = %d\npoll = 10\nlink = tcp 127.0.0.1:%s\n' \
        "$n" "$n" "$n" "$port" >>"$file.objects"
      # Modbus has 247 units: the cabinets past them are polled but no unit.
      [ "$n" -gt 247 ] && printf 'unit.%d = none\n' "$n" >>"$file"
    done
  done
  cat "$file.objects" >>"$file"
}
measure() {  # measure LINES PER_LINE SECONDS: prints "cpu_percent rss_kb requests"
  local lines=$1 per=$2 seconds=$3 file=$WORK/site_${1}x$2.conf pids=()
  site "$file" "$lines" "$per"
  for l in $(seq "$lines"); do
    "$EMULATOR" "$file.line$l" --listen "tcp:127.0.0.1:$(cat "$file.port$l")" </dev/null >/dev/null &
    pids+=($!)
  done
  for l in $(seq "$lines"); do wait_port "$(cat "$file.port$l")"; done
  "$GATEWAY" "$file" >"$file.log" &
  local gw=$!
  pids+=("$gw")
  PIDS+=("${pids[@]}")
  sleep 12  # every cabinet's first request and reply, then the steady polling
  local c0 t0 c1 t1
  c0=$(cpu_seconds "$gw") t0=$(date +%s.%N)
  sleep "$seconds"
  c1=$(cpu_seconds "$gw") t1=$(date +%s.%N)
  local rss
  rss=$(rss_kb "$gw")
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v r="$rss" 'BEGIN { printf "%.2f %d\n", 100 * (b - a) / (e - s), r }'
}
read -r cpu_1000 rss_1000 < <(measure 10 100 30)
read -r cpu_10 rss_10 < <(measure 1 10 10)
echo "gateway: 1000 cabinets on 10 emulated TCP lines of 100, polled every 10 s, CPU over 30 s"
printf '    CPU: %.2f%% of one core (the target: under 2%%)\n' "$cpu_1000"
awk -v a="$rss_1000" -v b="$rss_10" 'BEGIN {
  printf "    memory: %d kB resident with 1000 cabinets, %d kB with 10: %.1f kB per cabinet\n", a, b, (a - b) / 990 }'
