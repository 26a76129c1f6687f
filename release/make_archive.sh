#!/usr/bin/env bash
# Makes the release archives from a built Windows tree:
#   release/make_archive.sh BUILD_WINDOWS OUT_DIR
# writes OUT_DIR/toran_01_razid-<version>-win32.zip (the DLL, the tools, the guide, the demo,
# SHA256SUMS) and OUT_DIR/toran_01_razid-<version>-win32-debug.zip (the DLL's debug
# information). The same built files give the same archive bytes: entries in a fixed order,
# each with the time of SOURCE_DATE_EPOCH (by default the time of the source tree's commit),
# the same permissions, and no extra fields of the build machine.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || {
    echo "make_archive: no commit to take the time from: set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
version=$(cat "$build/release/version.txt")
name=toran_01_razid-$version-win32

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
main=$stage/main debug=$stage/debug
mkdir -p "$main/demo" "$main/gateway" "$debug"

# The DLL as built, stripped and with its debug link; the tools stripped here. objcopy stamps a
# PE file with the time of SOURCE_DATE_EPOCH: 0 keeps the linker's empty time stamp.
while read -r program; do
  [ -n "$program" ] || continue
  case $program in
    *.dll) cp "$program" "$main/" ;;
    *) SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy --strip-all "$program" "$main/$(basename "$program")" ;;
  esac
done <"$build/release/programs.txt"
cp "$build/bin/toran_01_razid.dll.debug" "$debug/"

# The guide: UTF-8 with a byte-order mark and CR LF line ends, which every Notepad reads.
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$here/РУКОВОДСТВО.txt"; } >"$main/РУКОВОДСТВО.txt"
# The demo: the developers' example configuration under the integrator's heading, and the
# example schedule. Both stay UTF-8 without a mark, as the tools read them.
{ cat "$here/demo_heading.txt"; sed '1,/^$/d' "$root/examples/demo.conf"; } | sed 's/$/\r/' \
  >"$main/demo/demo.conf"
sed 's/$/\r/' "$root/examples/park_schedule.txt" >"$main/demo/park_schedule.txt"
sed 's/$/\r/' "$root/examples/park_sun.txt" >"$main/demo/park_sun.txt"
# The Modbus gateway's register map (toran_gateway --map-csv, a Linux program that is not in this
# archive): for the integrator who sets a control system up against the gateway. CR LF already.
cp "$here/gateway_register_map.csv" "$main/gateway/modbus_register_map.csv"

(cd "$main" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum) \
  >"$stage/SHA256SUMS"
mv "$stage/SHA256SUMS" "$main/"

# zip stores local times: in UTC the entries carry the epoch's time of day whatever the zone.
pack() {
  local dir=$1 archive=$2
  rm -f "$archive"
  find "$dir" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
  find "$dir" -exec env TZ=UTC touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
     TZ=UTC zip -q -X -D -9 -UN=UTF8 "$archive" -@)
}
pack "$main" "$out/$name.zip"
pack "$debug" "$out/$name-debug.zip"
echo "$out/$name.zip"
echo "$out/$name-debug.zip"
