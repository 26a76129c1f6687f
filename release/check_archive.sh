#!/usr/bin/env bash
# Makes the release archives from a built Windows tree and checks them as an integrator gets
# them:
#   release/check_archive.sh BUILD_WINDOWS WORK_DIR
# - the archives hold exactly the files they should, and SHA256SUMS matches them;
# - the DLL is the one the Wine tests loaded (the same bytes): a stripped GUI module with no
#   symbols, debug sections or time stamp, its debug link naming the .debug file of the debug
#   archive with that file's CRC, its export table as the dispatch program expects, no build
#   folder in its bytes and no import that a thread runtime would bring;
# - the guide is UTF-8 with a byte-order mark and CR LF line ends, every command in it runs
#   under Wine in the unpacked folder, and every file it names is there afterwards; the
#   pictures of the year its commands draw are valid SVG.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
export LC_ALL=C.UTF-8
rm -rf "$work"
mkdir -p "$work"
fail() { echo "release archive: $*" >&2; exit 1; }

mapfile -t archives < <("$here/make_archive.sh" "$build" "$work/archives")
main_zip=${archives[0]} debug_zip=${archives[1]}
unpacked=$work/unpacked
mkdir -p "$unpacked"
unzip -q "$main_zip" -d "$unpacked"
unzip -q "$debug_zip" -d "$unpacked"

# The list of files.
want=$( { sed 's|.*/||' "$build/release/programs.txt"; echo РУКОВОДСТВО.txt; echo SHA256SUMS
          echo demo/demo.conf; echo demo/park_schedule.txt; echo demo/park_sun.txt
          echo gateway/modbus_register_map.csv; } | sed '/^$/d' | sort)
have=$(unzip -Z1 "$main_zip" | sort)
[ "$want" = "$have" ] || fail "files differ from the expected list:
$(diff <(echo "$want") <(echo "$have"))"
[ "$(unzip -Z1 "$debug_zip")" = toran_01_razid.dll.debug ] || fail "debug archive: $(unzip -Z1 "$debug_zip")"
(cd "$unpacked" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
# Windows' own zip reader takes a name as UTF-8 only with the entry's UTF-8 flag (bit 11).
offset=$(zipinfo -v "$main_zip" РУКОВОДСТВО.txt | awk '/offset of local header/{print $NF; exit}')
flags=$(od -An -tu2 -j $((offset + 6)) -N 2 "$main_zip" | tr -d ' ')
[ $((flags & 0x800)) -ne 0 ] || fail "the guide's name lacks the UTF-8 flag"

# The DLL.
dll=$unpacked/toran_01_razid.dll
cmp -s "$dll" "$build/bin/toran_01_razid.dll" || fail "the archive's DLL is not the DLL the tests loaded"
headers=$(LC_ALL=C i686-w64-mingw32-objdump -p "$dll")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "the DLL is not a GUI module"
grep -q 'DYNAMIC_BASE' <<<"$headers" || fail "the DLL lost DYNAMIC_BASE"
grep -q 'NX_COMPAT' <<<"$headers" || fail "the DLL lost NX_COMPAT"
grep -qE '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970' <<<"$headers" || fail "the DLL has a time stamp"
sections=$(LC_ALL=C i686-w64-mingw32-objdump -h "$dll")
if grep -q '\.debug_' <<<"$sections"; then fail "the DLL has debug sections"; fi
[ "$(LC_ALL=C i686-w64-mingw32-objdump -t "$dll" | sed '1,/^SYMBOL TABLE:/d' | sed '/^$/d')" = "no symbols" ] ||
  fail "the DLL has a symbol table"
for name in SuspendThread SetThreadContext AddVectoredExceptionHandler; do
  if grep -qw "$name" <<<"$headers"; then fail "the DLL imports $name"; fi
done
"$root/tests/wine/check_dll_tables.sh" "$dll" "$root/tests/wine/expected_exports.txt" >/dev/null
# The debug link: the file's name, zero bytes to a multiple of four, the CRC-32 of the file.
link=$work/debuglink
i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$link" "$dll" "$work/dll.tmp"
[ "$(head -c 24 "$link")" = toran_01_razid.dll.debug ] || fail "the debug link names $(head -c 24 "$link")"
crc_of_link=$(tail -c 4 "$link" | od -An -tx1 | tr -d ' \n')
crc_of_file=$(gzip -c "$unpacked/toran_01_razid.dll.debug" | tail -c 8 | head -c 4 | od -An -tx1 | tr -d ' \n')
[ "$crc_of_link" = "$crc_of_file" ] || fail "the debug link's CRC $crc_of_link is not the file's $crc_of_file"
# The mangled names of the project's namespace, as run-time type information would hold them.
if grep -qa 'N5toran' "$dll"; then fail "the DLL holds names of the project's classes"; fi
for f in "$unpacked"/*.dll "$unpacked"/*.exe "$unpacked/toran_01_razid.dll.debug"; do
  if grep -qaF "$root" "$f"; then fail "$(basename "$f") holds the build's folder $root"; fi
done

# The guide.
guide=$unpacked/РУКОВОДСТВО.txt
[ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the guide has no byte-order mark"
if grep -qv $'\r$' "$guide"; then fail "the guide has a line without CR LF"; fi
text=$(sed 's/\r$//' "$guide")
while read -r command; do
  read -ra words <<<"${command//\\//}"
  echo "release archive: running $command"
  (cd "$unpacked" && timeout 120 wine "${words[@]}" </dev/null >"$work/command.log" 2>&1) ||
    fail "the guide's command failed: $command
$(cat "$work/command.log")"
done < <(sed -n 's/^    > //p' <<<"$text")
archive_names=$(basename "$main_zip"; basename "$debug_zip")
missing=0
while read -r name; do
  path=${name//\\//}
  if grep -qxF "$name" <<<"$archive_names"; then continue; fi
  if [ -e "$unpacked/$path" ] || [ -n "$(find "$unpacked" -name "$(basename "$path")" -print -quit)" ]; then
    continue
  fi
  echo "release archive: the guide names $name, which is not there" >&2
  missing=1
done < <(grep -oE '[[:alnum:]_.\\-]+\.(dll|exe|txt|conf|bin|bmp|svg|zip|debug)|SHA256SUMS' <<<"$text" | sort -u)
[ $missing -eq 0 ] || exit 1
# The pictures of the year that the guide's commands drew: SVG 1.1 as a browser reads it.
svgs=("$unpacked"/demo/*.svg)
[ -e "${svgs[0]}" ] || fail "the guide's commands drew no picture of the year"
for svg in "${svgs[@]}"; do
  xmllint --noout --dtdvalid /usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd \
    "$svg" 2>"$work/xmllint.log" || fail "$(basename "$svg") is not valid SVG: $(head -3 "$work/xmllint.log")"
done
echo "release archive: $(basename "$main_zip") ($(unzip -Z1 "$main_zip" | wc -l) files) and $(basename "$debug_zip") checked"
