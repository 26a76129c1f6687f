#!/usr/bin/env bash
# Builds the release archives and the gateway's Debian packages twice, each in a fresh clone of
# the commit checked out here, in folders of different names and one after the other, and
# compares their SHA-256: one commit must give the same bytes wherever and whenever it is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sums=()
for folder in first "second build"; do
  git clone -q --no-hardlinks "$root" "$work/$folder"
  git -C "$work/$folder" checkout -q "$commit"
  # Each clone builds in its own tree, whatever TORAN_BUILD says here.
  (cd "$work/$folder" && env -u TORAN_BUILD \
     CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-6}" sh -c './project dist && ./project deb') \
    >"$work/$folder.log" 2>&1 || { cat "$work/$folder.log"; echo "reproducible: the build in $folder failed"; exit 1; }
  sums+=("$(cd "$work/$folder/dist" && sha256sum ./*.zip ./*.deb)")
done
if [ "${sums[0]}" != "${sums[1]}" ]; then
  echo "reproducible: the two builds of $commit differ:"
  diff <(echo "${sums[0]}") <(echo "${sums[1]}") || true
  exit 1
fi
echo "reproducible: two builds of $commit give the same archives and packages:"
echo "${sums[0]}"
