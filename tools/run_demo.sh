#!/usr/bin/env bash
# The main job: the host simulator plays the dispatch program for toran_01_razid.dll with the
# bundled example (examples/demo.conf) under Wine.
#   tools/run_demo.sh            headless: runs DEMO_SECONDS (default 40) seconds, leaves the map
#                                and control-window pictures (PNG), the exchange log and the
#                                summary in a folder it names, and prints the summary
#   tools/run_demo.sh --live     the windows on the display until the map window is closed
# `./project run` calls it after building, with WINEPREFIX and DISPLAY set (Xvfb when there is
# no display). Run alone, it expects the same (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${TORAN_BUILD:-build}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
BIN=$BUILD/windows/bin
SECONDS_TO_RUN=${DEMO_SECONDS:-40}
LIVE=0
[ "${1:-}" = "--live" ] && LIVE=1

for f in host_simulator.exe toran_schedule.exe toran_01_razid.dll; do
  [ -f "$BIN/$f" ] || { echo "run_demo: $BIN/$f is missing: build first (./project build)" >&2; exit 1; }
done
: "${WINEPREFIX:?run_demo: set WINEPREFIX (./project run does)}"
: "${DISPLAY:?run_demo: set DISPLAY, or let ./project run start Xvfb}"

OUT=$BUILD/demo/$(date +%Y%m%d-%H%M%S)
mkdir -p "$OUT"
cp examples/demo.conf "$OUT/"
winpath() { winepath -w "$1" 2>/dev/null; }
schedule() { (cd "$BIN" && wine toran_schedule.exe "$@") | tr -d '\r'; }

# The park's schedule, written from the device-year moment of now in local standard time as
# Wine sees it: output 1 at once, output 2 after 12 s, output 3 after 24 s, all off after 60 s.
mapfile -t at < <(schedule moment +0 +12 +24 +60)
{
  echo "# The park's lights, switched on phase by phase from the start of the demo."
  echo "before 0 0 0"
  echo "${at[0]}  1 0 0"
  echo "${at[1]}  1 1 0"
  echo "${at[2]}  1 1 1"
  echo "${at[3]}  0 0 0"
} > "$OUT/park_schedule.txt"
schedule compile "$(winpath "$OUT/park_schedule.txt")" "$(winpath "$OUT/park_schedule.bin")" >/dev/null

if [ $LIVE -eq 1 ]; then
  echo "run_demo: the map window is live; the exchange log goes to $OUT/exchange_log.txt"
  (cd "$BIN" && wine host_simulator.exe "$(winpath "$OUT/demo.conf")" --out "$(winpath "$OUT")" --window 3)
  exit 0
fi

echo "run_demo: running the host simulator for $SECONDS_TO_RUN s under Wine..."
(cd "$BIN" && wine host_simulator.exe "$(winpath "$OUT/demo.conf")" --out "$(winpath "$OUT")" \
   --seconds "$SECONDS_TO_RUN" --window 3) | tr -d '\r' | tee "$OUT/summary_text.txt"
for picture in map control_window; do
  [ -f "$OUT/$picture.bmp" ] && convert "$OUT/$picture.bmp" "$OUT/$picture.png" && rm "$OUT/$picture.bmp"
done
echo
echo "The park's schedule, as the schedule tool reads it back:"
schedule print "$(winpath "$OUT/park_schedule.bin")"
echo
echo "run_demo: results in $OUT"
ls "$OUT" | sed 's/^/  /'
