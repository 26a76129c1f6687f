#!/usr/bin/env bash
# Exchanges a second on one TCP line to the cabinet emulator, against what its wire allows: the
# emulator's own reply latency (a plain client's request and reply, one after another) plus the
# gap limit the host keeps before each request. Two cabinets on the line, each due at once
# again (a poll period of 1 ms), so the line is never idle for want of a due request.
#   bench/gateway/line_rate.sh BUILD [SECONDS] [GAP_LIMIT_MS]   (a native build without sanitizers)
set -euo pipefail
BUILD=$1 SECONDS_RUN=${2:-5} GAP=${3:-1}
GATEWAY=$BUILD/tools/gateway/toran_gateway
EMULATOR=$BUILD/tools/cabinet_emulator/cabinet_emulator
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
replies() { grep -c -- '-> reply' "$WORK/emulator.log" || true; }

line_port=$(free_port)
printf '[object]\nname = C1\nnumber = 1\naddress = 1\n[object]\nname = C2\nnumber = 2\naddress = 2\n' \
  >"$WORK/cabinets.conf"
"$EMULATOR" "$WORK/cabinets.conf" --listen "tcp:127.0.0.1:$line_port" </dev/null >"$WORK/emulator.log" &
PIDS+=($!)
wait_port "$line_port"

# The emulator's reply latency: the median of 2000 requests, each sent when the last reply came.
latency_us=$(python3 - "$line_port" <<'PY'
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
request = bytes([0x0D, 0x01, 0x31, 0x01, 0x00, 0x00, 0x22, 0x3F, 0x03, 0x07, 0x01, 0x19, 0xA2, 0x01])
times = []
for _ in range(2000):
    start = time.perf_counter()
    s.sendall(request)
    got = b""
    while len(got) < 20:
        got += s.recv(64)
    times.append(time.perf_counter() - start)
times.sort()
print("%.1f" % (times[len(times) // 2] * 1e6))
PY
)

site=$WORK/site.conf
printf '[gateway]\nlisten = 127.0.0.1:%s\n' "$(free_port)" >"$site"
for n in 1 2; do
  printf '[object]\nname = C%d\nnumber = %d\naddress = %d\npoll = 0.001\ngap_limit = %d\nlink = tcp 127.0.0.1:%s\n' \
    "$n" "$n" "$n" "$GAP" "$line_port" >>"$site"
done
"$GATEWAY" "$site" >"$WORK/gateway.log" 2>&1 &
PIDS+=($!)
sleep 2
r0=$(replies) t0=$(date +%s.%N)
sleep "$SECONDS_RUN"
r1=$(replies) t1=$(date +%s.%N)
awk -v a="$r0" -v b="$r1" -v s="$t0" -v e="$t1" -v l="$latency_us" -v g="$GAP" 'BEGIN {
  rate = (b - a) / (e - s); wire = 1e6 / (l + 1000 * g)
  printf "line: one TCP line to the emulator, gap limit %d ms, the emulator'"'"'s reply latency %.0f us\n", g, l
  printf "    exchanges a second: %.1f; the wire allows %.1f: time per exchange %.2fx the wire'"'"'s\n", rate, wire, wire / rate }'
