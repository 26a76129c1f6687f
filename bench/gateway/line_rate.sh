#!/usr/bin/env bash
# Exchanges a second on one line, against what its wire allows. Two cabinets on the line, each
# due at once again (a poll period of 1 ms), so that the line is never idle for want of a due
# request; the exchanges counted in the cabinet emulator's log over the run.
#   - A TCP line to the emulator: against the emulator's own reply latency (a plain client's
#     request and reply, one after another) plus the gap limit the host keeps before each request.
#   - A serial line over a socat pseudo-terminal pair at 9600 and 115200 baud: against the bytes
#     of a request and its reply at the baud rate (10 bits a character, 8N1) plus the gap limit.
#     A pseudo-terminal passes bytes at once, whatever its baud rate; the emulator (--paced) sends
#     each byte of a reply at the moment its last bit would arrive on the wire, after the time the
#     request took on it, so that the host sees the reply come as from a real line; it says how
#     often a busy machine made it late by half the gap limit, a pause no wire makes.
#   bench/gateway/line_rate.sh BUILD [SECONDS]   (a native build without sanitizers)
set -euo pipefail
BUILD=$1 SECONDS_RUN=${2:-5}
GATEWAY=$BUILD/tools/gateway/toran_gateway
EMULATOR=$BUILD/tools/cabinet_emulator/cabinet_emulator
. "$(dirname "$0")/bench_processes.sh"
wait_file() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done; return 1; }
# The size of the first request and reply in the emulator's log: "<- request  14 bytes".
bytes_of() { grep -m1 -- "$1" "$WORK/emulator.log" | sed -E 's/.* ([0-9]+) bytes:.*/\1/'; }
stop_all() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  PIDS=()
}

printf '[object]\nname = C1\nnumber = 1\naddress = 1\n[object]\nname = C2\nnumber = 2\naddress = 2\n' \
  >"$WORK/cabinets.conf"

# Runs the gateway on a site of the two cabinets on LINK with GAP, and sets RATE to the exchanges
# a second the emulator answered over SECONDS_RUN, after two seconds of start. (Not called in a
# subshell: the gateway's process must be in this shell's PIDS to be stopped.)
rate() {
  local link=$1 gap=$2 site=$WORK/site.conf
  printf '[gateway]\nlisten = 127.0.0.1:%s\n' "$(free_port)" >"$site"
  for n in 1 2; do
    printf '[object]\nname = C%d\nnumber = %d\naddress = %d\npoll = 0.001\ngap_limit = %d\nlink = %s\n' \
      "$n" "$n" "$n" "$gap" "$link" >>"$site"
  done
  local before
  before=$(grep -c -- '-> reply' "$WORK/emulator.log" || true)
  "$GATEWAY" "$site" >"$WORK/gateway.log" 2>&1 &
  PIDS+=($!)
  sleep $((2 + SECONDS_RUN))
  # From the log's times of the replies after the first two seconds: the replies between the
  # first and the last of them, over the time between.
  RATE=$(grep -- '-> reply' "$WORK/emulator.log" | awk -v before="$before" 'NR > before {
      split($1, t, ":"); s = t[1] * 3600 + t[2] * 60 + t[3]
      if (NR == before + 1) start = s
      if (s - start < 2) next
      if (!n++) first = s
      last = s }
    END { printf "%.1f", (n > 1 && last > first) ? (n - 1) / (last - first) : 0 }')
}

# --- TCP --------------------------------------------------------------------------------------
GAP=1
line_port=$(free_port)
"$EMULATOR" "$WORK/cabinets.conf" --listen "tcp:127.0.0.1:$line_port" </dev/null >"$WORK/emulator.log" &
PIDS+=($!)
wait_port "$line_port"

# The emulator's reply time to a plain client, in us: the median of COUNT requests, each sent when
# the last reply came (on a TCP port, or on a pseudo-terminal's end); the gateway's exchanges are
# counted after these.
reply_time() {
  python3 - "$@" <<'PY'
import os, socket, sys, time, tty
kind, where, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == "tcp":
    s = socket.create_connection(("127.0.0.1", int(where)))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    send, receive = s.sendall, lambda: s.recv(64)
else:
    fd = os.open(where, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    send, receive = lambda b: os.write(fd, b), lambda: os.read(fd, 64)
request = bytes([0x0D, 0x01, 0x31, 0x01, 0x00, 0x00, 0x22, 0x3F, 0x03, 0x07, 0x01, 0x19, 0xA2, 0x01])
times = []
for _ in range(count):
    start = time.perf_counter()
    send(request)
    got = b""
    while len(got) < 20:
        got += receive()
    times.append(time.perf_counter() - start)
times.sort()
print("%.1f" % (times[len(times) // 2] * 1e6))
PY
}
latency_us=$(reply_time tcp "$line_port" 2000)
rate "tcp 127.0.0.1:$line_port" "$GAP"
stop_all
awk -v rate="$RATE" -v l="$latency_us" -v g="$GAP" 'BEGIN {
  wire = 1e6 / (l + 1000 * g)
  printf "line: one TCP line to the emulator, gap limit %d ms, the emulator'"'"'s reply latency %.0f us\n", g, l
  printf "    exchanges a second: %.1f; the wire allows %.1f: time per exchange %.2fx the wire'"'"'s\n", rate, wire, wire / rate }'

# --- serial, over a pseudo-terminal pair --------------------------------------------------------
# The emulator stands in for the wire's hardware, which is never late: it runs at a real-time
# priority where the system allows one (its work is a few timers a reply).
WIRE_PRIORITY=()
if chrt -f 20 true 2>/dev/null; then WIRE_PRIORITY=(chrt -f 20); fi
# The gap limit above a character's time with room (9600 baud: 1.04 ms a character).
for case in "9600 5" "115200 1"; do
  read -r baud gap <<<"$case"
  host_end=$WORK/tty_host cabinet_end=$WORK/tty_cabinet
  socat "pty,raw,echo=0,link=$host_end" "pty,raw,echo=0,link=$cabinet_end" &
  PIDS+=($!)
  wait_file "$host_end" && wait_file "$cabinet_end"
  "${WIRE_PRIORITY[@]}" "$EMULATOR" "$WORK/cabinets.conf" --serial "$cabinet_end" --baud "$baud" --gap-limit "$gap" \
    --paced </dev/null >"$WORK/emulator.log" &
  PIDS+=($!)
  # The paced reply to a plain client first: the wire's time and what the emulator's pacing adds.
  paced_us=$(reply_time tty "$host_end" 100)
  rate "serial $host_end $baud" "$gap"
  stop_all
  request=$(bytes_of '<- request') reply=$(bytes_of '-> reply')
  # A machine too busy to run the emulator's timers in time makes a pause no wire would: the
  # emulator logs each of half the gap limit, and the host may cut a reply there.
  late=$(grep -c 'paced byte late by' "$WORK/emulator.log" || true)
  awk -v rate="$RATE" -v b="$baud" -v g="$gap" -v q="$request" -v p="$reply" -v paced="$paced_us" -v late="$late" 'BEGIN {
    wire_ms = (q + p) * 10 * 1000 / b; floor = 1000 / (wire_ms + g)
    printf "line: serial at %d baud over a pseudo-terminal pair, gap limit %d ms, %d + %d bytes: %.2f ms on the wire\n", b, g, q, p, wire_ms
    printf "    the emulator'"'"'s paced reply to a plain client: %.2f ms; its pacing late by half the gap limit: %d times\n", paced / 1000, late
    printf "    exchanges a second: %.1f; the wire allows %.1f: time per exchange %.2fx the wire'"'"'s\n", rate, floor, floor / rate }'
  rm -f "$host_end" "$cabinet_end"
done
