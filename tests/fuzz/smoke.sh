#!/usr/bin/env bash
# Runs each fuzz target for a fixed time, all at once, each starting from its committed corpus
# (which it leaves as it is): tests/fuzz/smoke.sh [seconds per target, default 20]. Uses the
# native build in $TORAN_BUILD (or build/). Exits non-zero on a finding, saying how many seconds
# into its run the target found it; the input that caused it is kept in $BUILD/native/fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${TORAN_BUILD:-build}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
SECONDS_EACH=${1:-20}
BIN=$BUILD/native/tests/fuzz
FINDINGS=$BUILD/native/fuzz-findings
mkdir -p "$FINDINGS"

# Each target and the most bytes it reads: the reply decoder 8 bytes of record and call and
# the 20 reply bytes it decodes; request building 34 bytes of record, clocks and schedule and the
# 256 address bytes; the texts 13 bytes of call and formats and a caption of up to 255; the
# schedule reader 5 bytes of mode and moment and a file with room for records and a table; the
# gateway's request handling 5 bytes of call, transaction and unit and a PDU of up to 253.
TARGETS=(reply_fuzz:28 request_fuzz:290 text_fuzz:268 schedule_fuzz:20000
         gateway_request_fuzz:258)

run_one() {  # target max_len work_dir: the target's log is work_dir.log, its verdict work_dir.rc
  local target=$1 max_len=$2 work=$3 start rc=0 dict=()
  # A target's dictionary holds the bytes its input must contain to get anywhere.
  [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
  start=$(date +%s.%N)
  "$BIN/$target" "${dict[@]}" -max_total_time="$SECONDS_EACH" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$FINDINGS/$target-" \
    "$work" "tests/fuzz/corpus/$target" >"$work.log" 2>&1 || rc=$?
  echo "$rc $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')" >"$work.rc"
}

declare -A work
for entry in "${TARGETS[@]}"; do
  target=${entry%%:*}
  if [ ! -x "$BIN/$target" ]; then
    echo "fuzz: $BIN/$target not built (clang's native build needed)"; exit 1
  fi
done
echo "fuzz: ${#TARGETS[@]} targets for ${SECONDS_EACH} s each, side by side"
for entry in "${TARGETS[@]}"; do
  target=${entry%%:*}
  work[$target]=$(mktemp -d)  # new inputs land here, not in the committed corpus
  run_one "$target" "${entry##*:}" "${work[$target]}" &
done
wait

status=0
for entry in "${TARGETS[@]}"; do
  target=${entry%%:*}
  dir=${work[$target]}
  read -r rc took <"$dir.rc"
  if [ "$rc" != 0 ]; then
    echo "fuzz: $target found a fault after ${took} s; input in $FINDINGS/, log:"
    grep -v '^#\|^INFO' "$dir.log" | tail -40
    status=1
  else
    grep -E '^Done' "$dir.log" | sed "s/^/fuzz: $target: /"
  fi
  rm -rf "$dir" "$dir.log" "$dir.rc"
done
exit $status
