#!/usr/bin/env bash
# toran_schedule's pictures of a year, as a browser would show them: `sun RULES OUT --plot` and
# `plot SCHEDULE.bin OUT.svg` of Moscow's year must be valid SVG 1.1 (xmllint against the
# W3C DTD of Debian's w3c-sgml-lib) and, rendered by Debian's rsvg-convert, show known pixels:
# lit on a January night, unlit at noon, the economy gap of output 2, the nights without lights
# and the New Year's night without economy. The pictures go to Cyrillic names.
#   plot_test.sh WORK_DIR PROGRAM...   (PROGRAM: the Linux program, or wine and the .exe)
set -uo pipefail
WORK=$1; shift
. "$(dirname "$0")/test_helpers.sh"
SVG_DTD=/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1

cat > moscow.txt <<'RULES'
place 55.75 37.62
utc_offset +3
year 2027
dusk sunset +10
dawn sunrise -15
economy 01:00 05:00 1 0 1
except 31.12 night 1 1 1
except 01.05-03.05 off
RULES
"$@" sun moscow.txt Москва.bin --plot Москва_солнце.svg > out.txt 2> err.txt ||
  fail "sun --plot: exit code $?: $(cat err.txt)"
"$@" plot Москва.bin Москва.svg > out.txt 2> err.txt || fail "plot: exit code $?: $(cat err.txt)"
grep -q "Москва.svg: the year of Москва.bin as a picture" out.txt || fail "plot said: $(cat out.txt)"

# The picture's layout (schedule_plot.h): night d's column from x = 64 + 3 d, 3 wide; output
# k's panel from y = 72 + 280 (k - 1), 240 high, noon at its bottom, 10 units an hour upwards.
pixel() {  # pixel PNG NIGHT HOURS_AFTER_NOON OUTPUT: the colour there, RRGGBB
  local x=$((64 + 3 * $2 + 1)) y
  y=$(awk -v h="$3" -v k="$4" 'BEGIN { printf "%d", 72 + 280 * (k - 1) + 240 - 10 * h }')
  convert "$1" -format "%[hex:p{$x,$y}]" info:
}
colour=(FFFFFF 1565C0 EF6C00 2E7D32)  # unlit, then outputs 1 2 3
check() {  # check PNG NAME NIGHT HOURS_AFTER_NOON STATES: each output lit (1) or not (0)
  local png=$1 name=$2 night=$3 hours=$4 states=$5 k want have
  for k in 1 2 3; do
    want=${colour[0]}
    [ "${states:$((k - 1)):1}" = 1 ] && want=${colour[$k]}
    have=$(pixel "$png" "$night" "$hours" "$k")
    [ "$have" = "$want" ] || fail "$png, $name, output $k: colour $have, not $want"
  done
}

for svg in Москва_солнце.svg Москва.svg; do
  xmllint --noout --dtdvalid "$SVG_DTD" "$svg" 2> xmllint.txt ||
    fail "$svg is not valid SVG 1.1: $(head -5 xmllint.txt)"
  png=${svg%.svg}.png
  rsvg-convert "$svg" -o "$png" || { fail "rsvg-convert could not render $svg"; continue; }
  check "$png" "a January night (15.01, 22:00)" 14 10 111
  check "$png" "January at noon (15.01, 12:30)" 14 0.5 000
  check "$png" "the next morning before noon (16.01, 11:30)" 14 23.5 000
  check "$png" "the economy gap (16.01, 03:30)" 14 15.5 101
  check "$png" "a night without lights (02.05, 23:30)" 122 11.5 000
  check "$png" "the night after them (04.05, 23:30)" 124 11.5 111
  check "$png" "New Year's night without economy (01.01, 03:30)" 365 15.5 111
  check "$png" "the night before it with economy (31.12, 03:30)" 364 15.5 101
done
grep -q '<polyline' Москва_солнце.svg || fail "the sun's picture has no dusk and dawn curves"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the files are in $WORK"
  exit 1
fi
echo "schedule tool plots: all checks passed"
