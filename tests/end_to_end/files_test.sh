#!/usr/bin/env bash
# toran_schedule keeps the user's files whole: compile never writes over its input, a
# read-only or unwritable target stays as it was, and print of a folder or a missing file says
# so in one line with exit code 2.
#   files_test.sh WORK_DIR PROGRAM...   (PROGRAM: the Linux program, or wine and the .exe)
set -uo pipefail
WORK=$1; shift
. "$(dirname "$0")/test_helpers.sh"
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
run() {  # run EXPECTED_CODE EXPECTED_STDERR ARGS...: the program's exit code and its one line
  local code=$1 message=$2; shift 2
  "$@" > out.txt 2> err_crlf.txt
  local rc=$?
  tr -d '\r' < err_crlf.txt > err.txt
  [ "$rc" -eq "$code" ] || fail "$*: exit code $rc, not $code"
  [ "$(cat err.txt)" = "$message" ] || fail "$*: stderr '$(cat err.txt)', not '$message'"
}
printf 'before 0 0 0\n01.03 18:30:00  1 1 0\n' > park.txt
cp park.txt park_before.txt

run 1 "park.txt: cannot write the file: the same file as the input: it is not overwritten" \
  "$@" compile park.txt park.txt
cmp -s park.txt park_before.txt || fail "compile park.txt park.txt changed its input"
run 1 "./park.txt: cannot write the file: the same file as the input: it is not overwritten" \
  "$@" compile park.txt ./park.txt
cmp -s park.txt park_before.txt || fail "compile park.txt ./park.txt changed its input"

printf 'old' > locked.bin && chmod a-w locked.bin
run 1 "locked.bin: cannot write the file: Permission denied (the file is read-only)" \
  "$@" compile park.txt locked.bin
[ "$(cat locked.bin)" = old ] || fail "the read-only target was overwritten"
chmod u+w locked.bin

run 0 "" "$@" compile park.txt park.bin
grep -q "park.bin: 1 entries" out.txt || fail "compile park.txt park.bin: $(cat out.txt)"
[ ! -e park.bin.part ] || fail "the temporary file was left behind"
run 0 "" "$@" compile park.txt park.bin
[ ! -e park.bin.part ] || fail "the temporary file was left behind when replacing"

run 1 "nowhere/park.bin: cannot write the file: No such file or directory" \
  "$@" compile park.txt nowhere/park.bin

mkdir folder
run 2 "folder: cannot read the file: a folder, not a file" "$@" print folder
run 2 "missing.bin: cannot read the file: No such file or directory" "$@" print missing.bin
run 1 "folder: cannot write the file: a folder, not a file" "$@" compile park.txt folder

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the files are in $WORK"
  exit 1
fi
echo "schedule tool files: all checks passed"
