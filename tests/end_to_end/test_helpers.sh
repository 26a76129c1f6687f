# Sourced by the tools' test scripts: a failure is counted and said, and the script ends with
# `exit $((failures > 0))` or the like; winpath turns a Linux path into Wine's; schedule runs
# the Windows schedule tool in $BIN.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { winepath -w "$1" 2>/dev/null; }
schedule() { (cd "$BIN" && wine toran_schedule.exe "$@") | tr -d '\r'; }
