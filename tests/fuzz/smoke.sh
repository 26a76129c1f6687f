#!/usr/bin/env bash
# Runs each fuzz target for a fixed time, starting from its committed corpus (which it leaves
# as it is): tests/fuzz/smoke.sh [seconds per target, default 20]. Uses the native build in
# $TORAN_BUILD (or build/). Exits non-zero on a finding; the input that caused it is kept in
# $BUILD/native/fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${TORAN_BUILD:-build}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
SECONDS_EACH=${1:-20}
BIN=$BUILD/native/tests/fuzz
FINDINGS=$BUILD/native/fuzz-findings
mkdir -p "$FINDINGS"

status=0
for target in reply_fuzz schedule_fuzz; do
  if [ ! -x "$BIN/$target" ]; then
    echo "fuzz: $BIN/$target not built (clang's native build needed)"; exit 1
  fi
  work=$(mktemp -d)  # new inputs land here, not in the committed corpus
  echo "fuzz: $target for ${SECONDS_EACH} s"
  if ! "$BIN/$target" -max_total_time="$SECONDS_EACH" -max_len=20000 -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$FINDINGS/$target-" \
       "$work" "tests/fuzz/corpus/$target" >"$work.log" 2>&1; then
    echo "fuzz: $target found a fault; input in $FINDINGS/, log:"
    grep -v '^#\|^INFO' "$work.log" | tail -40
    status=1
  else
    grep -E '^Done' "$work.log" | sed "s/^/fuzz: $target: /"
  fi
  rm -rf "$work" "$work.log"
done
exit $status
