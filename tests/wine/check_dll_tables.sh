#!/usr/bin/env bash
# Checks the export and import tables of the built DLL:
#  - the exports are exactly the names listed (no Name@N decorations, nothing else);
#  - every imported DLL is a Windows system DLL (the C++ runtime is linked in).
set -euo pipefail
dll=$1 expected=$2
# objdump translates its headings: read them in the C locale.
dump=$(LC_ALL=C i686-w64-mingw32-objdump -p "$dll")

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[[:space:]]*\[/{print $NF; next} on{on=0}' <<<"$dump" | sort)
want=$(sort "$expected")
if [ "$exports" != "$want" ]; then
  echo "export table differs from $expected:"; diff <(echo "$want") <(echo "$exports") || true
  exit 1
fi

allowed='^(KERNEL32|USER32|GDI32|msvcrt|COMCTL32|MSIMG32|ADVAPI32)\.dll$'
bad=0
while read -r name; do
  if ! grep -qiE "$allowed" <<<"$name"; then echo "imports a non-system DLL: $name"; bad=1; fi
done < <(awk '/DLL Name:/{print $3}' <<<"$dump")
[ $bad -eq 0 ] || exit 1
echo "exports: $(wc -l <<<"$exports") undecorated names; imports: $(awk '/DLL Name:/{printf "%s ", $3}' <<<"$dump")"
