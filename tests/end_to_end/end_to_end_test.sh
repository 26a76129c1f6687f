#!/usr/bin/env bash
# The whole chain through the real DLL under Wine: the host simulator runs the cabinets of
# end_to_end.conf for a few tens of seconds, then the exchange log, the summary and the map
# picture are checked. Also: bad configurations stop the simulator before anything runs.
#   end_to_end_test.sh BIN_DIR WORK_DIR
set -euo pipefail
BIN=$1 WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
RUN_SECONDS=${E2E_SECONDS:-25}
rm -rf "$WORK" && mkdir -p "$WORK"
cp "$HERE/end_to_end.conf" "$WORK/"
. "$(dirname "$0")/test_helpers.sh"

# The coordinated object switches from 1 0 0 to 0 1 1 ten seconds from now.
mapfile -t at < <(schedule moment +0 +10)
printf 'before 0 0 0\n%s  1 0 0\n%s  0 1 1\n' "${at[0]}" "${at[1]}" > "$WORK/e2e_schedule.txt"
schedule compile "$(winpath "$WORK/e2e_schedule.txt")" "$(winpath "$WORK/e2e_schedule.bin")" >/dev/null
cp "$WORK/e2e_schedule.bin" "$WORK/e2e_held.bin"
# The saved log whose replies object 9 sends again: one taken, one too short.
replay1="13 00 09 00 00 22 00 AC 07 01 1A 20 00 00 11 0F 00 00 00 00"
replay2="13 00 09 00 00"
printf '%s\r\n' "12:00:00.000  #9 Повтор  <- reply    20 bytes: $replay1 | clock | taken by ConvertToIn" \
  "12:00:00.001  #9 Повтор  ConvertToIn 255 | changed piOut3 0 -> 1" \
  "12:00:01.000  #9 Повтор  <- reply    5 bytes: $replay2 | shorter than a reply | refused by ConvertToIn" \
  > "$WORK/e2e_replay_log.txt"

# Another program holds object 7's schedule file for 3 s, once object 7 has had its first reply.
(for _ in $(seq 600); do
   grep -qa "#7 Занятый план  ConvertToIn" "$WORK/out/exchange_log.txt" 2>/dev/null && break
   sleep 0.2
 done
 cd "$BIN" && wine hold_file.exe "$(winpath "$WORK/e2e_held.bin")" 3 >/dev/null 2>&1) &
holder=$!

set +e
(cd "$BIN" && wine host_simulator.exe "$(winpath "$WORK/end_to_end.conf")" --out "$(winpath "$WORK/out")" \
   --seconds "$RUN_SECONDS" --tick 50 --window 3 --key 3:1:R --key 3:2:F --key 3:6:T --key 3:6:C \
   --key 5:3:G --click "7:3:Выход 2" --click "9:3:Выход 2" --key 11:6:H --key 13:6:A --key 15:6:D \
   --frame 18:6:1300 --texts) \
   > "$WORK/stdout_crlf.txt" 2> "$WORK/stderr_crlf.txt"
rc=$?
wait $holder
set -e
tr -d '\r' < "$WORK/stdout_crlf.txt" > "$WORK/stdout.txt"
cat "$WORK/stdout.txt"
if [ $rc -ne 0 ]; then
  echo "FAIL: host_simulator exited with $rc:"
  tr -d '\r' < "$WORK/stderr_crlf.txt"
  exit 1
fi
OUT=$WORK/out
SUMMARY=$OUT/summary.txt LOG=$WORK/exchange_log_lf.txt
[ -f "$SUMMARY" ] && [ -f "$OUT/exchange_log.txt" ] || { echo "FAIL: no summary or log in $OUT"; exit 1; }
tr -d '\r' < "$OUT/exchange_log.txt" > "$LOG"
grep -q missing_export "$SUMMARY" && fail "the DLL lacks exports: $(grep missing_export "$SUMMARY" | tr '\n' ' ')"

field() {  # field OBJECT KEY: the value in the summary, where every word is a key=value
  grep "^object=$1 " "$SUMMARY" | tr -d '\r' | tr ' ' '\n' | sed -n "s/^$2=//p" || true
}
expect() {  # expect OBJECT KEY VALUE WHY
  local got; got=$(field "$1" "$2")
  [ "$got" = "$3" ] || fail "object $1 $2 is '$got', not '$3': $4"
}

# Commanded outputs reach the cabinet and come back as reported states.
expect 3 cabinet_outputs 101 "the dispatcher's outputs reach the cabinet"
expect 3 outputs 101 "and come back as reported"
expect 3 mode 2 "reported mode"
expect 1 outputs 011 "the autonomous cabinet's own program is reported"
expect 1 set_outputs 011 "and followed by the commanded outputs"

# The coordinated object follows its schedule: first 1 0 0, then 0 1 1.
grep -q "#2 По плану  <- reply .* mode 1 outputs 1 0 0 .*taken" "$LOG" || fail "object 2 never reported 1 0 0"
grep -q "#2 По плану  <- reply .* mode 1 outputs 0 1 1 .*taken" "$LOG" || fail "object 2 never reported 0 1 1"
first_on=$(grep -n "#2 По плану  <- reply .* outputs 1 0 0" "$LOG" | sed -n 1p | cut -d: -f1 || true)
last_on=$(grep -n "#2 По плану  <- reply .* outputs 1 0 0" "$LOG" | tail -1 | cut -d: -f1 || true)
first_next=$(grep -n "#2 По плану  <- reply .* outputs 0 1 1" "$LOG" | sed -n 1p | cut -d: -f1 || true)
[ -n "$first_next" ] && [ -n "$last_on" ] && [ "$last_on" -lt "$first_next" ] || fail "object 2 did not switch once, in order"
expect 2 cabinet_outputs 011 "the schedule's outputs in the cabinet at the end"
expect 2 outputs 011 "reported at the end"

# The link-loss object: two replies taken, then the no-link fault on the third unanswered request.
expect 4 taken 2 "it answered twice"
expect 4 fault 1 "the no-link fault"
expect 4 fault_alarm 1 "with its alarm"
fault_line=$(grep "#4 Без связи  -> request" "$LOG" | grep -n "no-link fault" | sed -n 1p | cut -d: -f1 || true)
unanswered_before=$(grep "#4 Без связи  -> request" "$LOG" | sed -n "1,${fault_line:-0}p" | grep -c "unanswered [123] of limit 3" || true)
[ "${fault_line:-0}" -ge 5 ] && grep "#4 Без связи  -> request" "$LOG" | sed -n "${fault_line}p" | grep -q "unanswered 3 of limit 3" \
  || fail "the fault did not come with the third unanswered request (line $fault_line, $unanswered_before)"

# Keys pressed in the map window reach the cabinets: a fault code (the square stays blue), an
# open tamper contact and a failed check (alarms, the square red), a repoll (the next request
# goes out at the next chance, not a poll period later).
expect 2 fault 5 "key F: the cabinet reports fault code 5"
expect 2 fault_alarm 1 "with its alarm"
expect 6 tamper_alarm 1 "key T: the tamper contact is open"
expect 6 check_alarms 1 "key C: one check is the wrong way round"
expect 3 refused 1 "key G: the garbled reply is refused by ConvertToIn"
grep -q "#3 Диспетчер  <- reply .* | no marker 0x22 at byte 5 | refused by ConvertToIn" "$LOG" \
  || fail "object 3: the garbled reply is not logged as refused"
ms() { awk -F'[:.]' '{print (($1 * 60 + $2) * 60 + $3) * 1000 + $4}' <<<"$1"; }
repoll_at=$(grep "#1 Автономный  <- reply .* repoll 1 " "$LOG" | sed -n 1p | cut -d' ' -f1 || true)
next_at=$(grep -A80 "#1 Автономный  <- reply .* repoll 1 " "$LOG" | grep "#1 Автономный  -> request" | sed -n 1p | cut -d' ' -f1 || true)
if [ -z "$repoll_at" ] || [ -z "$next_at" ]; then
  fail "object 1: no reply with the repoll flag, or no request after it"
elif [ $(($(ms "$next_at") - $(ms "$repoll_at"))) -gt 500 ]; then
  fail "object 1: the request after the repoll came $(($(ms "$next_at") - $(ms "$repoll_at"))) ms later"
fi

# The independent object is never polled.
expect 5 requests 0 "independent control: the host does not exchange"

# What the plug-in concluded, as the log shows it against what the records must have held.
logged() {  # logged WHY PATTERN: a line of the log matches the extended pattern
  grep -qE "$2" "$LOG" || fail "the log has no line for $1 (/$2/)"
}
T='[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9:]{8}\.[0-9]{3}'
logged "a built frame" "#3 Диспетчер  ConvertToOut -1 \| changed piLinkFailures 0 -> 1, LastExchange at once -> $T$"
logged "the first reply taken" "#3 Диспетчер  ConvertToIn 255 \| changed piTime -1 -> $T, piMode -1 -> 2, piOut1 -1 -> 1, piOut2 -1 -> 0, piOut3 -1 -> 1, .*piLinkFailures 1 -> 0, piTamper -1 -> 0, (LastExchange $T -> $T, )?ModeColor 0x000000 -> 0xFFFF00, OutputColor 0x000000 -> 0x00FFFF$"
logged "the refused reply" "#3 Диспетчер  ConvertToIn 0 \| changed piLinkFailures 1 -> 0$"
logged "a repoll" "#1 Автономный  ConvertToIn 255 \| changed .*LastExchange $T -> repoll$"
logged "the fault F" "#2 По плану  ConvertToIn 255 \| changed .*piFault 0 -> 5, piFault.Alarm 0 -> 1"
logged "the no-link fault" "#4 Без связи  ConvertToOut -1 \| changed piFault 0 -> 1, piFault.Alarm 0 -> 1, piLinkFailures 2 -> 3, LastExchange $T -> $T$"
logged "the dispatcher's click on" "#3 Диспетчер  control window wrote \| changed piSetOut2 0 -> 1, LastExchange $T -> at once$"
logged "the dispatcher's click off" "#3 Диспетчер  control window wrote \| changed piSetOut2 1 -> 0, LastExchange $T -> at once$"
logged "the held schedule file" "#7 Занятый план  ConvertToOut 0 \| GetLastError 32 \(.+\) \| nothing changed$"
held=$(grep -c "#7 Занятый план  ConvertToOut 0 | GetLastError 32 " "$LOG" || true)
[ "$held" -ge 2 ] || fail "the held schedule file is logged $held times, not at each call"
expect 7 requests "$(grep -c '#7 Занятый план  -> request' "$LOG")" "object 7 is counted"
grep -q "#3 Диспетчер  event | control window closed" "$LOG" || fail "the closed control window is not named"

# Replies on demand reach ConvertToIn byte for byte: the script of object 8 in turn, the saved
# log of object 9 once through, the short, foreign, late and given replies of object 6.
script1="13 00 08 00 00 22 00 AC 07 01 1A 80 00 00 1F 01 00 00 00 00"
script2="13 00 08 00 00 22 00 AC 07 01 1A 40 00 00 F1 01 00 00 00 00"
mapfile -t eight < <(grep "#8 По сценарию  <- reply" "$LOG" | sed -n 1,3p | sed 's/^.*bytes: \([0-9A-F ]*\) |.*| \(.*\)$/\1|\2/')
[ "${eight[0]:-}" = "$script1|taken by ConvertToIn" ] && [ "${eight[1]:-}" = "$script2|taken by ConvertToIn" ] \
  && [ "${eight[2]:-}" = "$script1|taken by ConvertToIn" ] || fail "object 8's script: ${eight[*]}"
logged "the script's outputs" "#8 По сценарию  ConvertToIn 255 \| changed .*piOut1 1 -> 0, piOut2 0 -> 1"
mapfile -t nine < <(grep "#9 Повтор  <- reply" "$LOG" | sed -n 1,3p | sed 's/^.*bytes: \([0-9A-F ]*\) |.*| \(.*\)$/\1|\2/')
[ "${nine[0]:-}" = "$replay1|taken by ConvertToIn" ] && [ "${nine[1]:-}" = "$replay2|refused by ConvertToIn" ] \
  || fail "object 9's replay: ${nine[*]}"
grep "#9 Повтор  <- reply" "$LOG" | sed -n 3p | grep -q " 20 bytes: 13 00 09 00 00 22 " || fail "object 9 does not reply itself after its replay"
logged "a short reply" "#6 Вскрытый  <- reply    12 bytes: [0-9A-F ]+ \| shorter than a reply \| refused by ConvertToIn$"
logged "a reply of another cabinet" "#6 Вскрытый  <- reply    20 bytes: 13 00 07 00 00 22 .* mode 0 outputs 0 0 0 .*taken by ConvertToIn$"
logged "a late reply held" "#6 Вскрытый  <- nothing \| the cabinet's reply is late: it comes after the next request$"
logged "a late reply taken" "#6 Вскрытый  <- reply .*taken by ConvertToIn \(a late reply: the answer to the request before\)$"
logged "a given frame" "#6 Вскрытый  <- reply    2 bytes: 13 00 \| shorter than a reply \| refused by ConvertToIn$"

# The mode colour as the host holds it (0x00BBGGRR) beside #RRGGBB and its name, each a word of its
# own: the dispatcher's cyan is 0xFFFF00, which alone would read as yellow.
colour() { echo "$(field "$1" mode_color) $(field "$1" mode_rgb) $(field "$1" mode_colour)"; }
[ "$(colour 3)" = "0xFFFF00 #00FFFF cyan" ] || fail "object 3's colour in the summary: $(colour 3)"
[ "$(colour 2)" = "0xFF0000 #0000FF blue" ] || fail "object 2's colour in the summary: $(colour 2)"
# Every word of an object's line is a key=value, so that a script may split it on spaces.
if grep "^object=" "$SUMMARY" | tr -d '\r' | tr ' ' '\n' | grep -qvE '^[a-z_]+=[^=]*$'; then
  fail "a word of the summary's object lines is no key=value: $(grep "^object=" "$SUMMARY" | tr -d '\r' | tr ' ' '\n' | grep -vE '^[a-z_]+=[^=]*$' | head -3 | tr '\n' ' ')"
fi

# --texts: the 24 texts of GetParam, on the console and in one line of the summary.
grep -q "^texts 3: Время: .* | Ошибок нет | Диспетчерское управл\. | Выход 1 включен | Выход 2 отключен | Выход 3 включен | " "$SUMMARY" \
  || fail "the summary has no texts line for object 3: $(grep '^texts 3' "$SUMMARY")"
grep -q "^    23 piTamper        Вскрытие: $" "$WORK/stdout.txt" || fail "the console summary has no texts"

# The offline decoder on a reply copied from the log: it is the frame, and the plug-in takes it.
reply_line=$(grep "#3 Диспетчер  <- reply .* taken by ConvertToIn" "$LOG" | sed -n 1p)
(cd "$BIN" && wine host_simulator.exe decode --through-plugin --mode 2 --outputs 101 "$reply_line") \
  | tr -d '\r' > "$WORK/decode.txt" || fail "decode of a log line failed"
grep -q "^reply, 20 bytes: " "$WORK/decode.txt" || fail "decode: the log line is not read as a reply"
grep -q "^ConvertToIn on a fresh record (commanded mode 2, outputs 1 0 1): 255, taken" "$WORK/decode.txt" \
  || fail "decode: the reply is not taken: $(cat "$WORK/decode.txt")"
grep -q "^changed: piTime -1 -> .*piMode -1 -> 2, piOut1 -1 -> 1, piOut2 -1 -> 0, piOut3 -1 -> 1" "$WORK/decode.txt" \
  || fail "decode: the changed fields are not those of the reply"
grep -q "^   2 piMode          Диспетчерское управл\.$" "$WORK/decode.txt" || fail "decode: no GetParam texts"

# The map shows each tile's status square in the colour of its mode.
colour_count() {  # colour_count X Y COLOUR: pixels of that colour in the square's right part
  convert "$OUT/map.bmp" -crop 7x8+$(($1 + 10))+$(($2 + 2)) +repage txt:- | grep -ci "$3" || true
}
check_square() {
  local n; n=$(colour_count "$1" "$2" "$3")
  [ "$n" -ge 40 ] || fail "tile at $1,$2: $n of 56 pixels in $3 ($4)"
}
check_square 16 16 '#00C000' "autonomous: green"
check_square 336 16 '#0000FF' "coordinated: blue"
check_square 16 86 '#00FFFF' "dispatcher: cyan"
check_square 336 86 '#00C000' "link lost after autonomous replies: still green"
check_square 16 156 '#808080' "independent commanded: grey"
check_square 336 156 '#FF0000' "tamper and check alarms with flag 1: red"
check_square 16 226 '#0000FF' "coordinated, its schedule file held for a while: blue"
[ -f "$OUT/control_window.bmp" ] || fail "no picture of the control window"

# Bad configurations: a clear message naming file and line, and nothing started.
bad() {  # bad NAME CONTENT EXPECTED-MESSAGE-PART
  local dir=$WORK/bad_$1
  mkdir -p "$dir"
  [ "$2" != "-" ] && printf '%b' "$2" > "$dir/c.conf"
  set +e
  (cd "$BIN" && wine host_simulator.exe "$(winpath "$dir/c.conf")" --out "$(winpath "$dir/out")" --seconds 5) \
    > "$dir/stdout.txt" 2> "$dir/stderr.txt"
  local rc=$?
  set -e
  tr -d '\r' < "$dir/stderr.txt" > "$dir/stderr_lf.txt"
  [ $rc -eq 2 ] || fail "bad config $1: exit code $rc, not 2"
  grep -qF "$3" "$dir/stderr_lf.txt" || fail "bad config $1: no message '$3' in: $(cat "$dir/stderr_lf.txt")"
  [ ! -e "$dir/out/exchange_log.txt" ] || fail "bad config $1: an exchange log was started"
}
good='[object]\nname = A\nnumber = 1\naddress = 1\n'
bad missing - "c.conf: no such file: check the configuration file's name and folder"
bad malformed "${good}poll 5\n" "c.conf:5: malformed line"
bad long_address "[object]\nname = A\nnumber = 1\naddress = $(printf '7%.0s' $(seq 250))\n" "c.conf:4: address too long (250 characters, at most 243)"

# A schedule file not there yet stops nothing: the plug-in takes it as "no schedule applies", so
# --check says it as a warning and passes. One file serves every program: the simulator passes
# over the gateway's section, also when Notepad's byte-order mark stands before it, and says so.
dir=$WORK/warned
mkdir -p "$dir"
printf '\xef\xbb\xbf[gateway]\r\nlisten = 127.0.0.1:1502\r\n%b' "${good}schedule = nowhere.bin\n" > "$dir/c.conf"
(cd "$BIN" && wine host_simulator.exe --check "$(winpath "$dir/c.conf")") > "$dir/check.txt" 2>&1 \
  || fail "--check of a site with a missing schedule file and a [gateway] section failed: $(cat "$dir/check.txt")"
tr -d '\r' < "$dir/check.txt" > "$dir/check_lf.txt"
grep -q "^# \[gateway\] at line 1 passed over: read by toran_gateway$" "$dir/check_lf.txt" \
  || fail "--check does not say that it passed over [gateway]: $(cat "$dir/check_lf.txt")"
grep -q "c.conf:7: warning: schedule file .*nowhere.bin not found: no schedule applies until it is there$" "$dir/check_lf.txt" \
  || fail "--check does not warn of the missing schedule file: $(cat "$dir/check_lf.txt")"

# One configuration with several mistakes gives them all, in line order; a file saved in
# Windows-1251 and a binary file give one line each.
many="[object]\nnumber = 1\naddress = 1\nschedule = nowhere.bin\n[object]\nname = B\nnumber = 1\naddress = 2\npoll = x\n"
bad many "$many" "c.conf:1: this [object] has no \"name\""
dir=$WORK/bad_many
sed 's/^.*\\//' "$dir/stderr_lf.txt" > "$dir/stderr_short.txt"
printf '%s\n' 'c.conf:1: this [object] has no "name"' \
  'c.conf:7: number 1 is already that of the object at line 2' 'c.conf:9: bad value "x" for poll (seconds, above 0)' \
  "c.conf:4: warning: schedule file $(winpath "$dir")\\nowhere.bin not found: no schedule applies until it is there" \
  'host_simulator: the configuration has errors; nothing was started' | sed 's/^.*\\//' > "$dir/expected.txt"
diff "$dir/expected.txt" "$dir/stderr_short.txt" > /dev/null || fail "bad config many: $(cat "$dir/stderr_lf.txt")"
bad cp1251 "[object]\nname = \xcf\xe0\xf0\xea\nnumber = 1\naddress = 1\n" "c.conf:2: the file is not UTF-8 text (save it as UTF-8"

# Command lines: each mistake named with its argument, exit code 2, nothing started.
args() {  # args NAME EXPECTED-CODE EXPECTED-FIRST-LINE ARGS...
  local name=$1 code=$2 message=$3; shift 3
  set +e
  (cd "$BIN" && wine host_simulator.exe "$@") > "$WORK/args_$name.out" 2> "$WORK/args_$name.err"
  local rc=$?
  set -e
  [ $rc -eq "$code" ] || fail "command line $name: exit code $rc, not $code"
  local first; first=$(tr -d '\r' < "$WORK/args_$name.err" | sed -n 1p)
  [ "$first" = "$message" ] || fail "command line $name: '$first', not '$message'"
}
conf=$(winpath "$WORK/end_to_end.conf")
args seconds 2 "host_simulator: --seconds abc: not a number" "$conf" --seconds abc
args key 2 "host_simulator: --key 3:1:X: the key is none of F T C L R G H A D S" "$conf" --key 3:1:X
args window 2 "host_simulator: --window 99: no object has this number" "$conf" --window 99 --seconds 5 --out "$(winpath "$WORK/args_out")"
[ ! -e "$WORK/args_out/exchange_log.txt" ] || fail "command line window: an exchange log was started"
args help 0 "" --help
grep -q -- "--click S:N:TEXT" "$WORK/args_help.out" || fail "--help does not list every option"
args check 0 "" --check "$conf"
grep -q "^cabinet.link = lost_after 2" "$WORK/args_check.out" || fail "--check does not show the settings: $(tr -d '\r' < "$WORK/args_check.out" | head -5)"

# Decode: an odd run of hex digits is refused (a padded digit would shift every byte); bytes
# separated by dashes are read.
args odd_digits 2 'host_simulator decode: "130005000022400307011" has 21 hex digits, an odd number: a byte is two digits (a digit is missing or extra)' \
  decode 130005000022400307011
(cd "$BIN" && wine host_simulator.exe decode 13-00-05-00-00-22-40-03-07-01-19-A2-00-01-1F-0F-00-00-01-01) \
  | tr -d '\r' > "$WORK/decode_dashes.txt" || fail "decode of bytes with dashes failed"
grep -q "^reply, 20 bytes: 13 00 05 00 00 22 40 03 07 01 19 A2 00 01 1F 0F 00 00 01 01$" "$WORK/decode_dashes.txt" \
  || fail "decode: the bytes with dashes are not the reply: $(head -1 "$WORK/decode_dashes.txt")"

# --out naming a file is a mistake of the command line: said, exit code 2, nothing started.
echo "not a folder" > "$WORK/out_file.txt"
args out_file 2 "host_simulator: --out $(winpath "$WORK/out_file.txt"): a file, not a folder (name a folder for the log, the summary and the pictures; it is made when it does not exist)" \
  "$conf" --seconds 2 --out "$(winpath "$WORK/out_file.txt")"

# A click names a control or a mode-list item of the window: the dispatcher chooses a mode by
# its text with real input; a text that names nothing stops the run when the window opens.
(cd "$BIN" && wine host_simulator.exe "$conf" --out "$(winpath "$WORK/mode_click")" --seconds 6 \
   --window 3 --click "3:3:автономное") > "$WORK/mode_click.out" 2>&1 || fail "the mode-list click run failed: $(tr -d '\r' < "$WORK/mode_click.out")"
tr -d '\r' < "$WORK/mode_click/exchange_log.txt" > "$WORK/mode_click_lf.txt"
grep -qE "#3 Диспетчер  control window wrote \| changed piSetMode 2 -> 0, LastExchange $T -> at once$" "$WORK/mode_click_lf.txt" \
  || fail "the click on the mode-list item did not choose the autonomous mode: $(grep -a '#3 .*\(event\|wrote\)' "$WORK/mode_click_lf.txt")"
grep -q "^object=3 set_mode=0 " "$WORK/mode_click/summary.txt" || fail "object 3's commanded mode after the click: $(grep '^object=3 ' "$WORK/mode_click/summary.txt")"
args bad_click 2 'host_simulator: --click 3:3:Выход 9: the control window of #3 Диспетчер has no control and no mode-list item "Выход 9" (its controls: Выход 1, Выход 2, Выход 3, Состояние, Время, Ошибки, Управление, Мнемосхема; its mode list: автономное, координированное, диспетчерское, независимое)' \
  "$conf" --out "$(winpath "$WORK/bad_click")" --seconds 6 --window 3 --click "3:3:Выход 9"
[ ! -e "$WORK/bad_click/summary.txt" ] || fail "a click naming nothing: the run was not stopped"
# A Russian user is told in Russian, the exchange log stays English.
TORAN_LANGUAGE=ru args bad_click_ru 2 'host_simulator: --click 3:3:Выход 9: в окне управления #3 Диспетчер нет ни элемента, ни пункта списка режимов «Выход 9» (элементы окна: Выход 1, Выход 2, Выход 3, Состояние, Время, Ошибки, Управление, Мнемосхема; список режимов: автономное, координированное, диспетчерское, независимое)' \
  "$conf" --out "$(winpath "$WORK/bad_click_ru")" --seconds 6 --window 3 --click "3:3:Выход 9"
tr -d '\r' < "$WORK/args_bad_click_ru.err" | grep -qxF "host_simulator: прогон остановлен" \
  || fail "a click naming nothing, in Russian: $(tr -d '\r' < "$WORK/args_bad_click_ru.err")"
grep -aq "has no control and no mode-list item" "$WORK/bad_click_ru/exchange_log.txt" \
  || fail "a click naming nothing: the exchange log is not English"
# A picture that cannot be saved is named with the system's reason: a folder where map.bmp goes.
mkdir -p "$WORK/blocked/map.bmp"
# (The system's reason is in the system's language: Wine's Russian here.)
set +e
(cd "$BIN" && wine host_simulator.exe "$conf" --out "$(winpath "$WORK/blocked")" --seconds 2) \
  > /dev/null 2> "$WORK/blocked.err"
rc=$?
set -e
[ $rc -eq 1 ] || fail "a map.bmp that cannot be saved: exit code $rc, not 1"
tr -d '\r' < "$WORK/blocked.err" | grep -qF "host_simulator: $(winpath "$WORK/blocked")\\map.bmp could not be saved: 5 (" \
  || fail "a map.bmp that cannot be saved: $(tr -d '\r' < "$WORK/blocked.err")"

# What stops a run says why and what to do: no DLL beside the program (126), a DLL that is no
# 32-bit DLL (193), no display for the map window; exit code 1.
mkdir -p "$WORK/alone"
cp "$BIN/host_simulator.exe" "$WORK/alone/"
set +e
(cd "$WORK/alone" && wine host_simulator.exe "$conf" --seconds 2 --out "$(winpath "$WORK/alone/out")") \
  > /dev/null 2> "$WORK/alone.err"
rc=$?
set -e
[ $rc -eq 1 ] || fail "no DLL: exit code $rc, not 1"
tr -d '\r' < "$WORK/alone.err" | grep -qF "host_simulator: cannot load toran_01_razid.dll: 126 (" \
  && tr -d '\r' < "$WORK/alone.err" | grep -qF "it is not beside this program ($(winpath "$WORK/alone")): put toran_01_razid.dll there" \
  || fail "no DLL: $(tr -d '\r' < "$WORK/alone.err")"
echo "not a DLL" > "$WORK/alone/toran_01_razid.dll"
set +e
(cd "$WORK/alone" && wine host_simulator.exe decode --through-plugin 13 00) > /dev/null 2> "$WORK/alone.err"
rc=$?
set -e
[ $rc -eq 1 ] || fail "a file that is no DLL: exit code $rc, not 1"
tr -d '\r' < "$WORK/alone.err" | grep -qF "193 (" && tr -d '\r' < "$WORK/alone.err" | grep -qF "is not a 32-bit Windows DLL" \
  || fail "a file that is no DLL: $(tr -d '\r' < "$WORK/alone.err")"
set +e
(unset DISPLAY; cd "$BIN" && wine host_simulator.exe "$conf" --seconds 2 --out "$(winpath "$WORK/no_display")") \
  > /dev/null 2> "$WORK/no_display.err"
rc=$?
set -e
[ $rc -eq 1 ] && tr -d '\r' < "$WORK/no_display.err" | grep -qF "host_simulator: cannot create the map window" \
  && tr -d '\r' < "$WORK/no_display.err" | grep -qF "it needs a display" \
  || fail "no display: exit code $rc, $(tr -d '\r' < "$WORK/no_display.err")"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the run is in $WORK"
  exit 1
fi
echo "end-to-end: all checks passed"
