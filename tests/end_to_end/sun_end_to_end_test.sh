#!/usr/bin/env bash
# A schedule written from the sun by the Windows schedule tool, followed by a coordinated
# cabinet through the real DLL under Wine: the host simulator runs it for some twenty seconds
# and the cabinet's reported outputs must follow the schedule. The place is near a pole in
# its polar night (the sun below 10 degrees all day: 89 N from October to March, 89 S from
# April to September), so that the lights are on whenever the test runs, and an economy
# window a few seconds from now switches output 2 off and back on.
#   sun_end_to_end_test.sh BIN_DIR WORK_DIR
set -euo pipefail
BIN=$1 WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
RUN_SECONDS=${E2E_SECONDS:-24}
rm -rf "$WORK" && mkdir -p "$WORK"
cp "$HERE/sun_end_to_end.conf" "$WORK/"
. "$(dirname "$0")/test_helpers.sh"

mapfile -t at < <(schedule moment +8 +16)
month=$((10#$(date +%m)))
if [ "$month" -ge 4 ] && [ "$month" -le 9 ]; then latitude=-89; else latitude=89; fi
cat > "$WORK/sun_rules.txt" <<RULES
# A district in the polar night
place $latitude 0
utc_offset 0
year $(date +%Y)
dusk altitude 10
dawn altitude 10
night 1 1 1
economy ${at[0]#* } ${at[1]#* }  1 0 1
RULES
schedule sun "$(winpath "$WORK/sun_rules.txt")" "$(winpath "$WORK/sun_schedule.bin")"
schedule print --nights "$(winpath "$WORK/sun_schedule.bin")" > "$WORK/nights.txt"
schedule print --csv "$(winpath "$WORK/sun_schedule.bin")" > "$WORK/entries.csv"
grep -q "^${at[0]},1,0,1$" "$WORK/entries.csv" || fail "no economy entry at ${at[0]} in the listing"
grep -q "^${at[1]},1,1,1$" "$WORK/entries.csv" || fail "no entry back on at ${at[1]} in the listing"

set +e
(cd "$BIN" && wine host_simulator.exe "$(winpath "$WORK/sun_end_to_end.conf")" --out "$(winpath "$WORK/out")" \
   --seconds "$RUN_SECONDS" --tick 50) > "$WORK/stdout_crlf.txt" 2> "$WORK/stderr_crlf.txt"
rc=$?
set -e
tr -d '\r' < "$WORK/stdout_crlf.txt"
if [ $rc -ne 0 ]; then
  echo "FAIL: host_simulator exited with $rc:"
  tr -d '\r' < "$WORK/stderr_crlf.txt"
  exit 1
fi
LOG=$WORK/out/exchange_log.txt
[ -f "$LOG" ] || { echo "FAIL: no exchange log in $WORK/out"; exit 1; }

# The reported outputs in order, one line per change: on, economy, back on.
grep "#1 По солнцу  <- reply .* taken" "$LOG" | sed -n 's/.* mode 1 outputs \([01] [01] [01]\) .*/\1/p' \
  | uniq > "$WORK/reported.txt"
[ "$(tr '\n' '|' < "$WORK/reported.txt")" = "1 1 1|1 0 1|1 1 1|" ] \
  || fail "reported outputs went $(tr '\n' '|' < "$WORK/reported.txt"), not 1 1 1|1 0 1|1 1 1|"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the run is in $WORK"
  exit 1
fi
echo "sun end-to-end: all checks passed"
