#!/usr/bin/env bash
# toran_schedule keeps the user's files whole and takes them as they are named and saved:
# compile never writes over its input, a read-only or unwritable target stays as it was;
# Cyrillic file names are read and written under their own names (compile, print, sun, plot);
# texts saved by Notepad as UTF-8 with a byte-order mark are read, UTF-16, Windows-1251 and
# binary files are told in one line; and every mistake is named, with one convention of exit
# codes: 0 done, 1 a file could not be read or written, 2 a mistake in the command line or in
# an input file.
#   files_test.sh WORK_DIR PROGRAM...   (PROGRAM: the Linux program, or wine and the .exe)
set -uo pipefail
WORK=$1; shift
. "$(dirname "$0")/test_helpers.sh"
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
# Paths as the user types them: with backslashes on Windows.
sep=/
[ "$1" = wine ] && sep='\'
run() {  # run EXPECTED_CODE EXPECTED_STDERR ARGS...: the program's exit code and its message
  local code=$1 message=$2; shift 2
  "$@" > out_crlf.txt 2> err_crlf.txt
  local rc=$?
  tr -d '\r' < out_crlf.txt > out.txt
  tr -d '\r' < err_crlf.txt > err.txt
  [ "$rc" -eq "$code" ] || fail "$*: exit code $rc, not $code"
  [ "$(cat err.txt)" = "$message" ] || fail "$*: stderr '$(cat err.txt)', not '$message'"
}
HINT='(toran_schedule --help lists the commands)'
printf 'before 0 0 0\n01.03 18:30:00  1 1 0\n' > park.txt
cp park.txt park_before.txt

run 2 "park.txt: cannot write the file: the same file as the input: it is not overwritten" \
  "$@" compile park.txt park.txt
cmp -s park.txt park_before.txt || fail "compile park.txt park.txt changed its input"
run 2 "./park.txt: cannot write the file: the same file as the input: it is not overwritten" \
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

run 1 "nowhere${sep}park.bin: cannot write the file: No such file or directory" \
  "$@" compile park.txt "nowhere${sep}park.bin"

mkdir folder
run 1 "folder: cannot read the file: a folder, not a file" "$@" print folder
run 1 "missing.bin: cannot read the file: No such file or directory" "$@" print missing.bin
run 1 "folder: cannot write the file: a folder, not a file" "$@" compile park.txt folder
run 2 "park.txt: not a schedule file: the table offset lies beyond the end of the file" \
  "$@" print park.txt

# Cyrillic names, as an integrator in Russia names the files.
mkdir т
cp park.txt т/Расписание.txt
printf 'place 55.75 37.62\nutc_offset +3\nyear 2027\n' > т/Солнце.txt
run 0 "" "$@" compile "т${sep}Расписание.txt" "т${sep}Расписание.bin"
grep -qF "т${sep}Расписание.bin: 1 entries" out.txt || fail "compile to a Cyrillic name: $(cat out.txt)"
cmp -s т/Расписание.bin park.bin || fail "т/Расписание.bin is not the schedule compiled from it"
run 0 "" "$@" print "т${sep}Расписание.bin"
grep -q "^01.03 18:30:00  1 1 0" out.txt || fail "print of a Cyrillic name: $(cat out.txt)"
run 0 "" "$@" sun "т${sep}Солнце.txt" "т${sep}Год.bin" --plot "т${sep}Год.svg"
run 0 "" "$@" plot "т${sep}Расписание.bin" "т${sep}Расписание.svg"
want=$(printf '%s\n' Год.bin Год.svg Расписание.bin Расписание.svg Расписание.txt Солнце.txt | LC_ALL=C sort)
have=$(ls т | LC_ALL=C sort)
[ "$have" = "$want" ] || fail "the Cyrillic folder holds '$(echo $have)', not '$(echo $want)'"
run 1 "т${sep}Нет.bin: cannot read the file: No such file or directory" "$@" print "т${sep}Нет.bin"

# Texts as Notepad saves them.
printf '\xEF\xBB\xBFbefore 1 1 1\r\n01.01 08:30 0 0 0\r\n' > bom.txt
run 0 "" "$@" compile bom.txt bom.bin
printf '\xEF\xBB\xBFplace 55.75 37.62\r\nutc_offset +3\r\nyear 2027\r\n' > bom_sun.txt
run 0 "" "$@" sun bom_sun.txt bom_sun.bin
printf '\xFF\xFEb\0e\0f\0o\0r\0e\0 \x001\0 \x001\0 \x001\0\r\0\n\0' > unicode.txt
run 2 "unicode.txt: the file is UTF-16 text, not UTF-8 (save it as UTF-8)" \
  "$@" compile unicode.txt unicode.bin
printf 'place 55.75 37.62\r\n# \xCF\xE0\xF0\xEA\r\nutc_offset +3\r\n' > cp1251.txt
run 2 "cp1251.txt:2: the file is not UTF-8 text (save it as UTF-8; the first byte that is not is on this line)" \
  "$@" sun cp1251.txt cp1251.bin
run 2 "park.bin: a binary file, not a schedule text (it holds zero bytes)" "$@" compile park.bin x.bin
[ ! -e unicode.bin ] && [ ! -e cp1251.bin ] && [ ! -e x.bin ] || fail "a refused text wrote a file"

# Mistakes in the input, and the warnings of a text that compiles to nothing.
: > empty.txt
run 0 "empty.txt: warning: no switching moment: every output stays off all year" \
  "$@" compile empty.txt empty.bin
printf 'before 1 1 1\n01.01 25:00 0 0 0\n' > bad.txt
run 2 'bad.txt:2: bad moment "01.01 25:00": no such time of day' "$@" compile bad.txt bad.bin
printf 'place 55.75 37.62\nutc_offset +3\ndusk sunrise +10\ndawn sunset -15\n' > swapped.txt
run 2 'swapped.txt:3: dusk is when the sun goes down: "sunset", not "sunrise"
swapped.txt:4: dawn is when the sun comes up: "sunrise", not "sunset"' "$@" sun swapped.txt swapped.bin

# The command line.
run 0 "" "$@" --help
head -1 out.txt | grep -q "^toran_schedule: " || fail "--help printed '$(head -1 out.txt)'"
grep -q "^Exit codes: 0 done; 1 " out.txt || fail "--help does not tell the exit codes"
run 2 "toran_schedule: moment +abc: not a number of seconds (such as +60 or -3600)
$HINT" "$@" moment +abc
run 2 "toran_schedule: print --bogus: unknown option (print takes --csv or --nights)
$HINT" "$@" print park.bin --bogus
run 2 "toran_schedule: unknown command \"draw\" (compile, print, sun, plot or moment)
$HINT" "$@" draw park.bin
run 2 "toran_schedule: no command: compile, print, sun, plot or moment
$HINT" "$@"
run 2 "park.bin: cannot write the file: the same file as the input: it is not overwritten" \
  "$@" plot park.bin park.bin

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; the files are in $WORK"
  exit 1
fi
echo "schedule tool files: all checks passed"
