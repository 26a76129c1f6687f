#!/usr/bin/env bash
# The host simulator with the real DLL on real lines under Wine, against the cabinet emulator
# as a program of its own; loopback addresses and pseudo-terminals only.
#   1. serial: a socat pseudo-terminal pair, one end the Wine prefix's COM9, the other given to
#      the Linux cabinet_emulator; two cabinets with different addresses on that one line;
#   2. TCP on 127.0.0.1: the emulator killed in the middle of the run and started again (as the
#      Windows program): silence, the no-link fault, the reconnection, the fault cleared;
#      the emulator drops an unfinished request when the gap limit runs out;
#   3. framing faults from a scripted peer behind socat: a reply split into single bytes, a
#      pause above the gap limit, trailing bytes, a reply of 5 bytes, no reply, a reply
#      dribbled past the reply timeout (the next request waits for the line's silence);
#   4. a TCP peer that hangs up after each reply, as a GSM modem may: reconnected at once,
#      every request answered, no no-link fault;
#   5. the Windows emulator on COM10, the simulator on COM9, joined by socat's pair.
# Every process it starts is stopped on the way out, and every wait is bounded.
#   real_lines_test.sh BIN_DIR LINUX_CABINET_EMULATOR WORK_DIR
set -euo pipefail
BIN=$1 EMULATOR=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK"
[ -x "$EMULATOR" ] || { echo "FAIL: no Linux cabinet emulator at $EMULATOR (build the native configuration)"; exit 1; }
: "${WINEPREFIX:?the Wine prefix}"
. "$(dirname "$0")/test_helpers.sh"

PIDS=()
COM_LINK=$WINEPREFIX/dosdevices/com9
stop_all() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -f "$COM_LINK"
}
trap stop_all EXIT

# until SECONDS COMMAND...: true as soon as the command succeeds, false after SECONDS.
until_ok() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.1; done
}
# A TCP port of 127.0.0.1 that nothing listens on.
free_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
  return 1
}
# simulate CONF OUT_DIR SECONDS: the simulator headless, its console output kept.
simulate() {
  (cd "$BIN" && timeout $(($3 + 60)) wine host_simulator.exe "$(winpath "$1")" --out "$(winpath "$2")" \
     --seconds "$3" --tick 50) > "$2.stdout" 2>&1 || fail "host_simulator on $1 exited with $?"
}
field() {  # field SUMMARY OBJECT KEY: every word of an object's line is a key=value
  grep "^object=$2 " "$1" | tr -d '\r' | tr ' ' '\n' | sed -n "s/^$3=//p" || true
}
expect() {  # expect SUMMARY OBJECT KEY VALUE WHY
  local got; got=$(field "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$(basename "$(dirname "$1")"): object $2 $3 is '$got', not '$4': $5"
}
has() {  # has FILE PATTERN WHY
  grep -qE -- "$2" "$1" || fail "$(basename "$1"): no line matching '$2': $3"
}
# The log's lines in the order of their stamps (HH:MM:SS.mmm; past midnight 00 follows 23).
in_time_order() {  # in_time_order LOG
  awk '{ t = substr($0, 1, 12)
         if (p != "" && t < p && !(substr(p, 1, 2) == "23" && substr(t, 1, 2) == "00")) {
           print FILENAME ":" NR ": " t " after " p; bad = 1 }
         p = t }
       END { exit bad }' "$1" || fail "$(basename "$(dirname "$1")"): the exchange log is not in the order of its stamps"
}
# Nothing lost: every request has exactly one outcome line, and the summary counts them all.
all_accounted() {  # all_accounted OUT_DIR OBJECT_LABEL NUMBER
  local log=$1/exchange_log.txt requests outcomes
  requests=$(grep -c "$2  -> request" "$log" || true)
  outcomes=$(grep -cE "$2  <- (reply|nothing)" "$log" || true)
  [ "$requests" -ge 1 ] && [ "$requests" -eq "$outcomes" ] \
    || fail "$(basename "$1"): $requests requests against $outcomes outcomes for $2"
  local s=$1/summary.txt
  local r t f u
  r=$(field "$s" "$3" requests) t=$(field "$s" "$3" taken) f=$(field "$s" "$3" refused) u=$(field "$s" "$3" unanswered)
  [ "${r:-0}" -ge 1 ] && [ "$r" -eq $((${t:-0} + ${f:-0} + ${u:-0})) ] \
    || fail "$(basename "$1"): the summary's counts do not add up ($r requests, $t taken, $f refused, $u unanswered)"
}

# --- 1. Serial: the Windows simulator on COM9, the Linux emulator on the other end ---------
socat pty,raw,echo=0,link="$WORK/com_host" pty,raw,echo=0,link="$WORK/com_cabinet" 2> "$WORK/socat.log" &
PIDS+=($!)
until_ok 10 test -e "$WORK/com_cabinet" -a -e "$WORK/com_host" || fail "socat made no pseudo-terminal pair"
ln -sfn "$WORK/com_host" "$COM_LINK"
cat > "$WORK/serial.conf" <<CONF
# Two cabinets on one RS-485 line: the simulator and the emulator read the same file.
[object]
name = Шкаф 1
number = 1
address = 01
mode = dispatcher
outputs = 1 0 1
poll = 1
link = serial COM9 9600 8N1

[object]
name = Шкаф 2
number = 2
address = 02
poll = 1
link = serial COM9 9600 8N1
cabinet.fault = 7
cabinet.own_outputs = 0 1 1
CONF
# Controls reach the emulator on its standard input (here a pipe) and as timed keys.
mkfifo "$WORK/controls"
"$EMULATOR" "$WORK/serial.conf" --serial "$WORK/com_cabinet" --baud 9600 --seconds 90 --key 4:2:T \
  < "$WORK/controls" > "$WORK/serial_emulator.log" 2>&1 &
PIDS+=($!)
exec 4> "$WORK/controls"
until_ok 10 grep -q "event | open:" "$WORK/serial_emulator.log" || fail "the emulator did not open its port"
echo "F 1" >&4
until_ok 10 grep -q "control  event | F 1: #1 Шкаф 1: reports fault code 5" "$WORK/serial_emulator.log" \
  || fail "the control on standard input did not reach cabinet 1"
simulate "$WORK/serial.conf" "$WORK/serial" 10
S=$WORK/serial
has "$S/exchange_log.txt" "line serial COM9  event \| open: serial COM9 9600 8N1" "the COM port opened"
has "$S/exchange_log.txt" '#1 Шкаф 1  <- reply    20 bytes: .* mode 2 outputs 1 0 1 fault 5 .* taken by ConvertToIn' "cabinet 1's reply"
has "$S/exchange_log.txt" '#2 Шкаф 2  <- reply    20 bytes: .* mode 0 outputs 0 1 1 fault 7 .*tamper 1 .* taken by ConvertToIn' "cabinet 2's reply with its door opened"
expect "$S/summary.txt" 1 outputs 101 "commanded outputs reported back over the line"
expect "$S/summary.txt" 1 unanswered 0 "every request answered"
expect "$S/summary.txt" 1 fault 5 "the fault code told on the emulator's standard input"
expect "$S/summary.txt" 2 fault 7 "the fault code of cabinet 2"
expect "$S/summary.txt" 2 outputs 011 "its own program's outputs"
expect "$S/summary.txt" 2 tamper_alarm 1 "the emulator's key T opened its door"
expect "$S/summary.txt" 2 unanswered 0 "every request answered"
grep -q "Неизвестная ошибка" "$S.stdout" || fail "the console summary lacks the fault text of cabinet 2"
has "$WORK/serial_emulator.log" '#1 Шкаф 1  <- request  15 bytes: 0E 02 30 31 01 00 .* taken from serial' "the emulator saw cabinet 1's requests"
has "$WORK/serial_emulator.log" '#2 Шкаф 2  -> reply    20 bytes: 13 00 02 00 ' "and answered for cabinet 2"
has "$WORK/serial_emulator.log" 'control  event \| T 2: #2 Шкаф 2: tamper contact open' "the timed key"
all_accounted "$S" "#1 Шкаф 1" 1
all_accounted "$S" "#2 Шкаф 2" 2
exec 4>&-
stop_all; PIDS=()

# --- 2. TCP: the emulator killed in the middle of the run, then started again ---------------
PORT=$(free_port)
cat > "$WORK/tcp.conf" <<CONF
[object]
name = Через шлюз
number = 1
address = 01
poll = 1
failure_limit = 3
reply_timeout = 500
link = tcp 127.0.0.1:$PORT
CONF
"$EMULATOR" "$WORK/tcp.conf" --listen "tcp:127.0.0.1:$PORT" --seconds 60 < /dev/null > "$WORK/tcp_emulator_1.log" 2>&1 &
FIRST=$!; PIDS+=($FIRST)
until_ok 10 grep -q "listening" "$WORK/tcp_emulator_1.log" || fail "the emulator does not listen on $PORT"
# The start of a request and then nothing: dropped when the gap limit runs out, while the client
# still holds the connection and sends no more.
(printf '\x0e\x02\x30\x31\x01\x00'; sleep 3) | timeout 10 socat -t1 - "tcp:127.0.0.1:$PORT" >/dev/null &
PIDS+=($!)
until_ok 2 grep -q "6 bytes of an unfinished frame dropped after the gap limit: 0E 02 30 31 01 00" \
  "$WORK/tcp_emulator_1.log" || fail "tcp: the emulator did not drop the unfinished request when its gap ran out"
simulate "$WORK/tcp.conf" "$WORK/tcp" 24 &
SIM=$!; PIDS+=($SIM)
sleep 6
kill "$FIRST"; wait "$FIRST" 2>/dev/null || true
sleep 9
# Back as the Windows program, on the same port.
(cd "$BIN" && exec wine cabinet_emulator.exe "$(winpath "$WORK/tcp.conf")" --listen "tcp:127.0.0.1:$PORT" --seconds 40) \
  < /dev/null > "$WORK/tcp_emulator_2.log" 2>&1 &
PIDS+=($!)
# A second client beside the simulator gets its own reply.
if until_ok 20 grep -q "listening" "$WORK/tcp_emulator_2.log"; then
  reply=$(printf '\x0e\x02\x30\x31\x01\x00\x00\x22\x3F\x03\x07\x01\x19\xA2\x01' \
    | timeout 10 socat -t2 - "tcp:127.0.0.1:$PORT" | od -An -tx1 | tr -d ' \n')
  [ "${reply:0:12}" = "130001000022" ] && [ ${#reply} -eq 40 ] || fail "tcp: a second client got '$reply'"
else
  fail "the Windows emulator does not listen on $PORT"
fi
wait "$SIM" || true
T=$WORK/tcp
[ -f "$T/summary.txt" ] || fail "tcp: the simulator left no summary: $(tr -d '\r' < "$T.stdout")"
L=$T/exchange_log.txt
has "$L" "line tcp 127.0.0.1:$PORT  event \| connected to 127.0.0.1:$PORT" "the first connection"
has "$L" "line tcp 127.0.0.1:$PORT  event \| line lost: " "the loss of the line, with the system's reason"
has "$L" "line tcp 127.0.0.1:$PORT  event \| cannot connect: .*; trying again every 3000 ms" "the refused reconnection, with the system's reason"
has "$L" '#1 Через шлюз  <- nothing \| silence: ' "silence while the line is down"
has "$L" '#1 Через шлюз  -> request .* unanswered 3 of limit 3: no-link fault' "the no-link fault at the failure limit"
[ "$(grep -c "event | connected to" "$L" || true)" -ge 2 ] || fail "tcp: no reconnection"
fault_at=$(grep -n "no-link fault" "$L" | tail -1 | cut -d: -f1)
tail -n +"${fault_at:-1}" "$L" | grep -qE '#1 Через шлюз  <- reply .* taken by ConvertToIn' || fail "tcp: no reply taken after the fault"
expect "$T/summary.txt" 1 fault 0 "the fault cleared with the next reply"
expect "$T/summary.txt" 1 fault_alarm 0 "and its alarm"
expect "$T/summary.txt" 1 link_failures 0 "the failure count back to 0"
all_accounted "$T" "#1 Через шлюз" 1
in_time_order "$L"
has "$WORK/tcp_emulator_2.log" '#1 Через шлюз  <- request .* taken from client 127.0.0.1:' "the Windows emulator served the simulator"
stop_all; PIDS=()

# --- 3. Framing faults from a scripted peer ------------------------------------------------
PORT=$(free_port)
cat > "$WORK/peer.sh" <<'PEER'
# Reads each 15-byte request and answers by the exchange's number.
R='13 00 01 00 00 22 01 00 00 00 1A 00 00 00 11 01 00 00 00 00'  # a reply the plug-in takes
bytes() { for b in "$@"; do printf "\\x$b"; done; }
n=0
while [ "$(head -c 15 | wc -c)" -eq 15 ]; do
  n=$((n + 1))
  set -- $R
  case $n in
    1) for b in "$@"; do bytes "$b"; sleep 0.03; done ;;  # single bytes, below the gap limit
    2) bytes "${@:1:10}"; sleep 0.7; bytes "${@:11}" ;;   # a pause above it
    3) bytes "$@" 01 02 03 ;;                             # trailing bytes
    4) bytes "${@:1:5}" ;;                                # 5 bytes
    5) ;;                                                 # no reply
    6) for b in "$@"; do bytes "$b"; sleep 0.1; done ;;   # dribbled past the reply timeout
    *) bytes "$@" ;;
  esac
done
PEER
# A peer for each connection: the probe's ends at once, the simulator's plays the script.
socat "TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr,fork" SYSTEM:"bash $WORK/peer.sh" 2> "$WORK/peer.log" &
PIDS+=($!)
until_ok 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$PORT" 2>/dev/null || fail "the scripted peer does not listen"
cat > "$WORK/framing.conf" <<CONF
[object]
name = Помехи
number = 1
address = 01
poll = 1
reply_timeout = 800
gap_limit = 200
link = tcp 127.0.0.1:$PORT

# A port the prefix does not have: reported, retried, and the other line goes on.
[object]
name = Нет порта
number = 2
address = 02
poll = 1
link = serial COM33 9600
CONF
simulate "$WORK/framing.conf" "$WORK/framing" 11
F=$WORK/framing/exchange_log.txt
mapfile -t outcome < <(grep -E '#1 Помехи  <- (reply|nothing)' "$F" | tr -d '\r' | sed 's/^[^ ]*  //')
want=(
  '#1 Помехи  <- reply    20 bytes: 13 00 01 00 00 22 .* taken by ConvertToIn$'
  '#1 Помехи  <- reply    10 bytes: 13 00 01 00 00 22 01 00 00 00 \| shorter than a reply \| refused by ConvertToIn; the gap limit ran out within the reply$'
  '#1 Помехи  <- reply    20 bytes: .* taken by ConvertToIn$'
  '#1 Помехи  <- reply    5 bytes: 13 00 01 00 00 \| shorter than a reply \| refused by ConvertToIn; the gap limit ran out within the reply$'
  '#1 Помехи  <- nothing \| silence: no reply within 800 ms on tcp 127.0.0.1:'
  '#1 Помехи  <- reply    [0-9] bytes: 13 00 01 .* refused by ConvertToIn; the reply timeout ran out$'
  '#1 Помехи  <- reply    20 bytes: .* taken by ConvertToIn$'
)
for i in "${!want[@]}"; do
  grep -qE -- "${want[$i]}" <<<"${outcome[$i]:-none}" || fail "framing: exchange $((i + 1)) is '${outcome[$i]:-none}'"
done
has "$F" "event \| 10 bytes between exchanges, discarded: 1A 00 00 00 11 01 00 00 00 00" "the rest of the cut reply dropped"
has "$F" "event \| 3 bytes between exchanges, discarded: 01 02 03" "the trailing bytes dropped"
# The dribbled reply's rest is dropped once the line has been silent for the gap limit, and only
# then does the next request go out: its line comes after the drop in a log in time order.
cut=$(sed -n 's/^#1 Помехи  <- reply    \([0-9]\) bytes: .*the reply timeout ran out$/\1/p' <(printf '%s\n' "${outcome[@]}"))
rest_at=$(grep -n "event | $((20 - ${cut:-0})) bytes between exchanges, discarded: " "$F" | tail -1 | cut -d: -f1)
next_at=$(grep -n '#1 Помехи  -> request' "$F" | sed -n 7p | cut -d: -f1)
[ -n "$rest_at" ] && [ -n "$next_at" ] && [ "$rest_at" -lt "$next_at" ] \
  || fail "framing: the request after the dribbled reply (log line ${next_at:-none}) did not wait for the rest (line ${rest_at:-none})"
in_time_order "$F"
all_accounted "$WORK/framing" "#1 Помехи" 1
has "$F" "line serial COM33  event \| cannot open: .*\(system error [0-9]+\); trying again every 3000 ms" "the missing port, with the system's reason"
[ "$(grep -c "line serial COM33  event | cannot open" "$F")" -eq 1 ] || fail "framing: the missing port reported more than once"
has "$F" "#2 Нет порта  <- nothing \| silence: the line is not open: nothing was sent on serial COM33" "requests to the missing port"

# --- 4. A TCP peer that hangs up after each reply -----------------------------------------
stop_all; PIDS=()
PORT=$(free_port)
cat > "$WORK/hangup.sh" <<'PEER'
# One request, one reply the plug-in takes, then the connection ends.
head -c 15 > /dev/null
for b in 13 00 01 00 00 22 01 00 00 00 1A 00 00 00 11 01 00 00 00 00; do printf "\\x$b"; done
PEER
socat "TCP-LISTEN:$PORT,bind=127.0.0.1,reuseaddr,fork" SYSTEM:"bash $WORK/hangup.sh" 2> "$WORK/hangup_peer.log" &
PIDS+=($!)
until_ok 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$PORT" 2>/dev/null || fail "the hanging-up peer does not listen"
cat > "$WORK/hangup.conf" <<CONF
[object]
name = Модем
number = 1
address = 01
poll = 1
failure_limit = 3
reply_timeout = 500
link = tcp 127.0.0.1:$PORT
CONF
simulate "$WORK/hangup.conf" "$WORK/hangup" 8
H=$WORK/hangup/exchange_log.txt
has "$H" "line tcp 127.0.0.1:$PORT  event \| line lost: .*; opening it again at once" "the hang-up, reconnected at once"
[ "$(grep -c "event | connected to" "$H" || true)" -ge 4 ] || fail "hangup: fewer than 4 connections in 8 s"
grep -q "no-link fault" "$H" && fail "hangup: the no-link fault for a peer that answers every request"
expect "$WORK/hangup/summary.txt" 1 unanswered 0 "every request answered"
expect "$WORK/hangup/summary.txt" 1 fault 0 "no no-link fault"
expect "$WORK/hangup/summary.txt" 1 link_failures 0 "no failure counted"
all_accounted "$WORK/hangup" "#1 Модем" 1
in_time_order "$H"

# --- 5. The Windows emulator on a COM port: both ends in the Wine prefix ----------------------
stop_all; PIDS=()
COM_CABINET=$WINEPREFIX/dosdevices/com10
socat pty,raw,echo=0,link="$WORK/com_host" pty,raw,echo=0,link="$WORK/com_cabinet" 2> "$WORK/socat.log" &
PIDS+=($!)
until_ok 10 test -e "$WORK/com_cabinet" -a -e "$WORK/com_host" || fail "socat made no pseudo-terminal pair"
ln -sfn "$WORK/com_host" "$COM_LINK"
ln -sfn "$WORK/com_cabinet" "$COM_CABINET"
trap 'stop_all; rm -f "$COM_CABINET"' EXIT
sed 's/^link = .*/link = serial COM9 19200 8E1/' "$WORK/serial.conf" > "$WORK/com.conf"
(cd "$BIN" && exec wine cabinet_emulator.exe "$(winpath "$WORK/com.conf")" --serial COM10 --baud 19200 \
   --format 8E1 --seconds 40) < /dev/null > "$WORK/com_emulator.log" 2>&1 &
PIDS+=($!)
until_ok 20 grep -q "event | open:" "$WORK/com_emulator.log" || fail "the Windows emulator did not open COM10"
simulate "$WORK/com.conf" "$WORK/com" 6
has "$WORK/com/exchange_log.txt" '#2 Шкаф 2  <- reply    20 bytes: .* fault 7 .* taken by ConvertToIn' "the Windows emulator's reply over COM10 to COM9"
has "$WORK/com_emulator.log" 'serial COM10  event \| open: serial COM10 19200 8E1' "the Windows emulator's port"
has "$WORK/com_emulator.log" '#1 Шкаф 1  <- request  15 bytes: .* taken from serial COM10' "the Windows emulator's log"
all_accounted "$WORK/com" "#1 Шкаф 1" 1
rm -f "$COM_CABINET"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the runs are in $WORK"
  exit 1
fi
echo "real lines: all checks passed"
